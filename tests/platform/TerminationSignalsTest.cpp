// SIGTERM and SIGINT reach the user-interface thread through the self-pipe.
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace qv::platform {
namespace {

TEST(TerminationSignals, EachSignalBecomesReadableOnThePipe) {
    int fd = TerminationSignals::install();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(TerminationSignals::install(), fd) << "installed once";
    EXPECT_EQ(TerminationSignals::take(), 0);
    for (int signal : {SIGTERM, SIGINT}) {
        ASSERT_EQ(std::raise(signal), 0);
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        EXPECT_EQ(TerminationSignals::take(), signal);
        EXPECT_EQ(TerminationSignals::take(), 0);
    }
    // Installed twice: the first uninstall leaves the handler for the other holder.
    TerminationSignals::uninstall();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(TerminationSignals::take(), SIGTERM);
    TerminationSignals::uninstall();
    EXPECT_EQ(TerminationSignals::take(), 0);
}

}  // namespace
}  // namespace qv::platform
