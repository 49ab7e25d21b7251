// How much memory the engine holds while it speaks a long text or one very long word. The
// front end's lines go to the synthesizer as they are made, so the peak follows the text
// itself, never the lines made from it (a text makes some thirty times its size in lines).
// Every allocation of this test program is counted.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "mbrola_fixture.h"
#include "tts/frontend.h"
#include "tts/mbrola.h"
#include "tts/norea.h"

namespace {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

}  // namespace

// Under AddressSanitizer the allocation functions are its own (and its red zones would count):
// the test is for the plain build.
#ifndef __SANITIZE_ADDRESS__

namespace {

void Counted(void* p) {
    long long now = live += static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

}  // namespace

// The compiler sees the free() below paired with a new expression once these are inlined; they
// are the program's own allocation functions, so the pairing is right.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    Counted(p);
    return p;
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

#endif

namespace {

// The most memory held at once while `run` runs, beyond what was held before it.
template <typename Run>
long long PeakOf(Run run) {
    long long before = live;
    peak = before;
    run();
    return peak - before;
}

std::string Repeated(const std::string& unit, std::size_t size) {
    std::string text;
    while (text.size() < size) text += unit;
    return text;
}

class EngineMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(tts::LoadMbrola("mbrola_probe.dll"));
        ASSERT_GE(tts::Mbrola().init_MBR("probe"), 0);
        ASSERT_TRUE(tts::LoadFrontEnd(
            tts::FrontEndFilesIn(mbrolatest::ShareDir() + "/tts", "portug"), error))
            << error;
    }
    void TearDown() override { tts::CloseNorea(); }
};

TEST_F(EngineMemoryTest, ALongTextOrWordHoldsASmallMultipleOfItself) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted only without AddressSanitizer";
#endif
    struct Case {
        const char* name;
        std::string text;
        long long multiple;  // the most the engine may hold, in times the text's size
    };
    constexpr std::size_t kSize = 500'000;
    const Case cases[] = {
        {"running text",
         Repeated("O Sr. Silva chegou ontem \xE0 noite e disse que o pre\xE7o subiu "
                  "3,5% em mar\xE7o. Voc\xEA j\xE1 leu o cap\xEDtulo? ",
                  kSize),
         4},
        // Half a million letters without a blank: one word of hundreds of thousands of lines.
        // The word itself goes through the stages as text a few times over (token, pattern,
        // comment line, upper case for the rules, lower case for the stress).
        {"one word", Repeated("casa", kSize), 12},
    };
    for (const Case& c : cases) {
        std::size_t pieces = 0;
        long long engine = PeakOf([&] {
            EXPECT_TRUE(tts::SynthesizeNorea(c.text, [&pieces](std::uint8_t*, std::size_t) {
                ++pieces;
                return true;
            }));
        });
        EXPECT_EQ(pieces, 1u) << c.name;  // the probe's samples come at the flush: it ran whole
        long long lists = PeakOf([&] { tts::RunFrontEnd(c.text, 1.0, 1.0); });
        auto size = static_cast<long long>(c.text.size());
        EXPECT_LT(engine, c.multiple * size) << c.name;
        // The text is big enough to show it: the lists would hold many times more.
        EXPECT_GT(lists, 4 * engine) << c.name;
        std::printf("%s, %lld bytes: engine peak %lld bytes, lists %lld\n", c.name, size, engine,
                    lists);
    }
}

}  // namespace
