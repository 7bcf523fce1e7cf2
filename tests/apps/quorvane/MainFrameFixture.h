#pragma once
// The program in-process in a working folder of its own with a system type that no other test
// of the suite runs (12), its links off.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"

namespace qv {

class MainFrameTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        tmp.write("systemType.ncf", "12");  // a type no other test of the suite runs
        // No sonar to talk to here: the links stay off.
        tmp.write("QuorvaneLastDashel.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    }

    std::vector<int64_t> waits;
};

}  // namespace qv
