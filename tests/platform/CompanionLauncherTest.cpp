/*
 * Starts small shell scripts from a temporary folder to pin down which names the launcher accepts
 * and where it looks for them. A script leaves its arguments in a marker file, which shows that it
 * really ran.
 */
#include <gtest/gtest.h>

#include "platform/CompanionLauncher.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

namespace qv::platform {
namespace {

class CompanionLauncherTest : public test::TempDirTest {
protected:
    // Returns the path of the marker, not of the program.
    std::string makeProgram(const std::string& name) {
        std::string marker = tmp.file(name + ".ran");
        std::string p = tmp.write(name, "#!/bin/sh\necho \"$@\" > '" + marker + "'\n");
        ::chmod(p.c_str(), 0755);
        return marker;
    }
};

TEST_F(CompanionLauncherTest, RefusesNamesWithAPath) {
    // The program exists, so a launcher that merely stripped the folder part of a name would start
    // it and fail here.
    makeProgram("companion");
    for (const char* name : {"sub/companion", "..\\companion", "x\\companion.exe", "/bin/sh", "..", ""}) {
        SCOPED_TRACE(name);
        LaunchResult r = CompanionLauncher::launchFrom(tmp.path().string(), name);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
    }
}

TEST_F(CompanionLauncherTest, StartsOnlyAFileNextToTheCaller) {
    std::string marker = makeProgram("companion");
    // The file is called "companion", so this also checks that the .exe ending is dropped.
    LaunchResult r = CompanionLauncher::launchFrom(tmp.path().string(), "companion.exe", {"-a", "b"});
    ASSERT_TRUE(r.ok()) << r.error;
    int status = 0;
    // The marker is complete only once the child has exited, so wait before reading it.
    ASSERT_EQ(::waitpid(r.pid, &status, 0), r.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::TempDir::read(marker), "-a b\n");

    // A program on PATH but not in the folder is not found there.
    EXPECT_FALSE(CompanionLauncher::launchFrom(tmp.path().string(), "sh").ok());
    // Nor is a file that is not executable.
    tmp.write("plain", "#!/bin/sh\n");
    EXPECT_FALSE(CompanionLauncher::launchFrom(tmp.path().string(), "plain").ok());
}

TEST(CompanionLauncher, OwnFolderHoldsThisTest) {
    std::string folder = CompanionLauncher::ownFolder();
    // Depends on the test binary being named platform_test.
    EXPECT_TRUE(std::filesystem::exists(folder + "/platform_test"));
    EXPECT_FALSE(CompanionLauncher::launch("sh").ok());
}

}  // namespace
}  // namespace qv::platform
