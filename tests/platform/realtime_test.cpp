// Real-time priority for the audio threads: granted where the process may have it, and then
// only to the thread that asked (the program's own thread and its children stay as they were);
// refused, nothing changes and nothing is said.
#include "platform/sound/realtime.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

struct Scheduling {
    int policy = -1;
    int priority = -1;
};

Scheduling Of(pthread_t thread) {
    Scheduling s;
    sched_param p{};
    if (pthread_getschedparam(thread, &s.policy, &p) == 0) s.priority = p.sched_priority;
    s.policy &= ~SCHED_RESET_ON_FORK;
    return s;
}

// Whether this process may raise a thread to real time straight (root, or an rtprio limit).
bool MayRaise() {
    return std::system("chrt -r 1 true >/dev/null 2>&1") == 0;
}

// The policy of a process forked by a thread that was raised.
int PolicyOfChild() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RealTime, OnlyTheAskingThreadIsRaisedAndNotItsChildren) {
    const Scheduling before = Of(pthread_self());
    Scheduling audio, again;
    int childPolicy = -1;
    std::thread([&] {
        plat::AskForRealTime();
        audio = Of(pthread_self());
        plat::AskForRealTime();  // once per thread: asking again changes nothing
        again = Of(pthread_self());
        childPolicy = PolicyOfChild();
    }).join();
    const Scheduling after = Of(pthread_self());
    EXPECT_EQ(after.policy, before.policy);
    EXPECT_EQ(after.priority, before.priority);
    EXPECT_EQ(again.policy, audio.policy);
    EXPECT_EQ(again.priority, audio.priority);
    if (MayRaise()) {
        EXPECT_EQ(audio.policy, SCHED_RR);
        EXPECT_GE(audio.priority, 1);
        EXPECT_LE(audio.priority, 4) << "above the sound server's own threads";
        EXPECT_EQ(childPolicy, SCHED_OTHER) << "a child of the audio thread kept real time";
    } else {
        // Without RealtimeKit answering at once, the thread carries on as it was.
        EXPECT_TRUE(audio.policy == SCHED_OTHER || audio.policy == SCHED_RR);
    }
}

}  // namespace
