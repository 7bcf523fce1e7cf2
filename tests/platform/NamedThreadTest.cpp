/*
 * Checks thread names as the kernel reports them under /proc and as the thread itself reads them.
 */
#include <gtest/gtest.h>

#include "platform/NamedThread.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <future>

namespace qv::platform {
namespace {

// Scans every task of this process; a thread that ends during the scan fails to read and is passed
// over.
bool processHasThreadNamed(const std::string& name) {
    DIR* d = ::opendir("/proc/self/task");
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string n;
        if (std::getline(comm, n) && n == name) found = true;
    }
    ::closedir(d);
    return found;
}

TEST(NamedThread, ShowsItsNameInTheThreadList) {
    std::promise<void> named, done;
    auto doneF = done.get_future().share();
    // The thread stays blocked until done is set, so it is still listed when the scan runs.
    std::thread t = startNamedThread("SOCKET_MGR_0", [&, doneF] {
        named.set_value();
        doneF.wait();
    });
    named.get_future().wait();
    EXPECT_TRUE(processHasThreadNamed("SOCKET_MGR_0"));
    done.set_value();
    t.join();
}

TEST(NamedThread, LongNamesAreCutTo15Characters) {
    std::string seen;
    std::thread t = startNamedThread("A_VERY_LONG_THREAD_NAME", [&] { seen = currentThreadName(); });
    t.join();
    // Linux holds 16 bytes for a thread name, including the terminator.
    EXPECT_EQ(seen, "A_VERY_LONG_THR");
}

}  // namespace
}  // namespace qv::platform
