// Real-time priority for the audio threads: straight, or through RealtimeKit.
#include "platform/sound/realtime.h"

#include <dbus/dbus.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace plat {
namespace {

// Below the sound servers' own threads (PulseAudio and PipeWire take 5 to 20), which must
// run before those that feed them.
constexpr int kAudioPriority = 4;
// How long RealtimeKit may take to answer; the helper thread alone waits.
constexpr int kBusTimeoutMs = 2000;
constexpr const char* kRtkit = "org.freedesktop.RealtimeKit1";
constexpr const char* kRtkitPath = "/org/freedesktop/RealtimeKit1";

// The highest priority the rtprio limit allows an unprivileged thread (0: none).
int AllowedPriority() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY) return kAudioPriority;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kAudioPriority));
}

bool SetStraight(int priority) {
    sched_param p{};
    p.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &p) == 0;
}

// One of RealtimeKit's integer properties, or `fallback`.
std::int64_t RtkitProperty(DBusConnection* bus, const char* name, std::int64_t fallback) {
    DBusMessage* m =
        dbus_message_new_method_call(kRtkit, kRtkitPath, "org.freedesktop.DBus.Properties", "Get");
    if (!m) return fallback;
    const char* interface = kRtkit;
    dbus_message_append_args(m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, m, kBusTimeoutMs, nullptr);
    dbus_message_unref(m);
    if (!reply) return fallback;
    std::int64_t value = fallback;
    DBusMessageIter it, variant;
    if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == 'v') {
        dbus_message_iter_recurse(&it, &variant);
        const int type = dbus_message_iter_get_arg_type(&variant);
        if (type == DBUS_TYPE_INT32) {
            dbus_int32_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            value = v;
        } else if (type == DBUS_TYPE_INT64) {
            dbus_int64_t v = 0;
            dbus_message_iter_get_basic(&variant, &v);
            value = v;
        }
    }
    dbus_message_unref(reply);
    return value;
}

// RealtimeKit grants only a process whose CPU time at real-time priority is bounded (a thread
// that never sleeps is then stopped by the kernel, not left to hang the machine).
bool BoundRealTimeCpu(std::int64_t maxUs) {
    rlimit limit{};
    if (maxUs <= 0 || ::getrlimit(RLIMIT_RTTIME, &limit) != 0) return false;
    const auto bound = static_cast<rlim_t>(maxUs);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= bound) return true;
    limit.rlim_cur = limit.rlim_max = bound;
    return ::setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

void MakeRealTime(DBusConnection* bus, std::uint64_t thread, std::uint32_t priority) {
    DBusMessage* m = dbus_message_new_method_call(kRtkit, kRtkitPath, kRtkit, "MakeThreadRealtime");
    if (!m) return;
    dbus_uint64_t t = thread;
    dbus_uint32_t p = priority;
    dbus_message_append_args(m, DBUS_TYPE_UINT64, &t, DBUS_TYPE_UINT32, &p, DBUS_TYPE_INVALID);
    if (DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(bus, m, kBusTimeoutMs, nullptr)) {
        dbus_message_unref(reply);
    }
    dbus_message_unref(m);
}

// On the helper thread; every failure leaves the audio thread as it was.
void AskRtkit(std::uint64_t thread) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    dbus_error_free(&error);
    if (!bus) return;
    dbus_connection_set_exit_on_disconnect(bus, false);
    const std::int64_t most = RtkitProperty(bus, "MaxRealtimePriority", 0);
    const std::int64_t rtTime = RtkitProperty(bus, "RTTimeUSecMax", 0);
    if (most > 0 && BoundRealTimeCpu(rtTime)) {
        MakeRealTime(bus, thread,
                     static_cast<std::uint32_t>(std::min<std::int64_t>(most, kAudioPriority)));
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

}  // namespace

void AskForRealTime() {
    thread_local bool asked = false;
    if (asked) return;
    asked = true;
    const int allowed = AllowedPriority();
    if (SetStraight(allowed > 0 ? allowed : kAudioPriority)) return;
    const auto thread = static_cast<std::uint64_t>(::syscall(SYS_gettid));
    std::thread([thread] { AskRtkit(thread); }).detach();
}

}  // namespace plat
