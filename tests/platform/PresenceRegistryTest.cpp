/*
 * Checks that a title can be held by one holder at a time, within a process and across processes,
 * and is free again after release or the holder's death. The second test forks a child as holder
 * and uses a pipe to learn when it has the title.
 */
#include <gtest/gtest.h>

#include "platform/PresenceRegistry.h"
#include "tests/support/Wait.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace qv::platform {
namespace {

// The process id keeps test runs going on at the same time from competing for one title.
std::string uniqueTitle(const char* base) { return std::string(base) + " " + std::to_string(::getpid()); }

TEST(PresenceRegistry, HoldIsExclusiveWithinAProcess) {
    auto title = uniqueTitle("Quorvane test A");
    EXPECT_FALSE(PresenceRegistry::isHeld(title));
    PresenceHandle h = PresenceRegistry::hold(title);
    ASSERT_TRUE(h.held());
    EXPECT_TRUE(PresenceRegistry::isHeld(title));
    EXPECT_FALSE(PresenceRegistry::hold(title).held());
    h.release();
    EXPECT_FALSE(PresenceRegistry::isHeld(title));
    EXPECT_TRUE(PresenceRegistry::hold(title).held());
}

TEST(PresenceRegistry, OtherProcessSeesHolderAndNameIsFreedWhenHolderDies) {
    // Built before the fork, so parent and child use the same process id in the title.
    auto title = uniqueTitle("Quorvane test B");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PresenceHandle h = PresenceRegistry::hold(title);
        char c = h.held() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();  // until killed: the kernel must free the name
    }
    ::close(ready[1]);
    char c = 0;
    // With the parent's write end closed, a child that dies early gives a read of 0 here instead
    // of a hang.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(PresenceRegistry::isHeld(title));
    EXPECT_FALSE(PresenceRegistry::hold(title).held());

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return !PresenceRegistry::isHeld(title); }));
    EXPECT_TRUE(PresenceRegistry::hold(title).held());
}

TEST(PresenceRegistry, TitlesAreDistinct) {
    // The titles differ only by the " 2" before the process id.
    auto a = uniqueTitle("Quorvane - Tesmir");
    auto b = uniqueTitle("Quorvane - Tesmir 2");
    PresenceHandle h = PresenceRegistry::hold(a);
    ASSERT_TRUE(h.held());
    EXPECT_FALSE(PresenceRegistry::isHeld(b));
}

}  // namespace
}  // namespace qv::platform
