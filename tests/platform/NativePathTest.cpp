/*
 * Checks how Windows-style paths become native ones below a drive root, and where that root comes
 * from. The root is state of the whole process, so tests set it first.
 */
#include <gtest/gtest.h>

#include "platform/NativePath.h"

namespace qv::platform {
namespace {

TEST(NativePath, MapsWindowsTextAtTheBoundary) {
    setDriveRoot("/srv/drives/");
    struct Case {
        const char* in;
        const char* out;
    };
    // Drive letters become upper case, and a run of mixed separators becomes one slash.
    const Case cases[] = {
        {".\\temp.ini", "./temp.ini"},
        {"C:\\Users\\Public\\x", "/srv/drives/C/Users/Public/x"},
        {"c:/Data", "/srv/drives/C/Data"},
        {"D:\\", "/srv/drives/D"},
        {"e:\\/\\Maps\\x", "/srv/drives/E/Maps/x"},
        {"a\\b/c", "a/b/c"},
        {"", ""},
        {"plain.okd", "plain.okd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(toNativePath(c.in), c.out);
    }
    setDriveRoot("");
}

TEST(NativePath, DefaultDriveRootIsPerUser) {
    setDriveRoot("");
    ::setenv("QUORVANE_DRIVE_ROOT", "/tmp/qv-root", 1);
    // The variable was set after setDriveRoot, so it must be read when needed.
    EXPECT_EQ(toNativePath("C:\\x"), "/tmp/qv-root/C/x");
    ::unsetenv("QUORVANE_DRIVE_ROOT");
    EXPECT_NE(driveRoot().find("/.local/share/quorvane/drives"), std::string::npos);
}

}  // namespace
}  // namespace qv::platform
