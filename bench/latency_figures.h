// What the latency benchmarks print alongside their figures: percentiles by nearest rank and
// how loaded the machine was.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/platform/servers.h"

namespace bench {

// Of sorted figures, the p-th percentile by nearest rank: of 100 trials p99 is the 99th, not the
// worst, which is printed on its own.
inline double Percentile(const std::vector<double>& sorted, int p) {
    const std::size_t rank = (sorted.size() * static_cast<std::size_t>(p) + 99) / 100;
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// The load averages over 1, 5 and 15 minutes.
inline std::string MachineLoad() {
    return servers::Output("cut -d' ' -f1-3 /proc/loadavg | tr -d '\\n'");
}

}  // namespace bench
