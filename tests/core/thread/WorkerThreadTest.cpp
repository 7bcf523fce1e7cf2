/*
 * Checks the life of a WorkerThread: it starts a routine under a name built from a text and a
 * number, refuses a second start while attached, and hands the routine's result to join. The death
 * tests check that an exception or a fault in the routine ends the whole program with a message
 * naming the thread.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <stdexcept>

#include "core/thread/WorkerThread.h"
#include "platform/NamedThread.h"

namespace qv {
namespace {

TEST(WorkerThread, NamesTheThreadAndReturnsTheRoutinesResult) {
    WorkerThread worker;
    // named tells the test that the routine is inside its body; release keeps it there, so the
    // checks in between cannot race with its end.
    std::promise<void> named, release;
    auto released = release.get_future().share();
    std::string seen;
    ASSERT_TRUE(worker.start("SOCKET_MGR", 0, [&, released] {
        seen = platform::currentThreadName();
        named.set_value();
        released.wait();
        return 7;
    }));
    named.get_future().wait();
    EXPECT_EQ(worker.name(), "SOCKET_MGR_0");
    EXPECT_TRUE(worker.running());
    EXPECT_FALSE(worker.start("OTHER", 1, [] { return 0; }));  // still attached
    release.set_value();
    EXPECT_EQ(worker.join(), 7);
    EXPECT_FALSE(worker.running());
    EXPECT_EQ(seen, "SOCKET_MGR_0");

    worker.clear();
    EXPECT_EQ(worker.name(), "");
    EXPECT_TRUE(worker.start("AGAIN", 3, [] { return 1; }));
    EXPECT_EQ(worker.join(), 1);
}

TEST(WorkerThread, LongNamesAreCutToTheNameBuffer) {
    std::string name(120, 'N');
    // The name with _5 would be 122 characters long; the cut takes the end, so the number is lost.
    std::string formatted = WorkerThread::formatName(name, 5);
    EXPECT_EQ(formatted.size(), WorkerThread::kNameCapacity);
    EXPECT_EQ(formatted, std::string(WorkerThread::kNameCapacity, 'N'));
    EXPECT_EQ(WorkerThread::formatName("DISPLAY", 12), "DISPLAY_12");
}

TEST(WorkerThreadDeathTest, AnEscapingExceptionNamesTheThreadAndEndsTheProgram) {
    // This style runs the test binary anew for the child instead of continuing from a bare fork,
    // which matters once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WorkerThread worker;
            worker.start("SOCKET_MGR", 0, []() -> int { throw std::runtime_error("bad frame"); });
            worker.join();
        },
        "Fatal Exception.*Thread:SOCKET_MGR_0 Exception:.*bad frame");
}

TEST(WorkerThreadDeathTest, AFaultNamesTheThreadAndEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WorkerThread worker;
            worker.start("SOCKET_MGR", 0, [] {
                ::raise(SIGSEGV);
                return 0;
            });
            worker.join();
        },
        "Thread:SOCKET_MGR_0 Code:0000000B\\(AccessViolation\\) At:");
}

}  // namespace
}  // namespace qv
