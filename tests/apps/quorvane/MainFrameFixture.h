#pragma once
// The program in-process in a working folder of its own with a system type that no other test
// of the suite runs (12), its links off.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"

namespace qv {

class MainFrameTest : public test::TempDirTest {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
        tmp.write("systemType.ncf", "12");  // a type no other test of the suite runs
        // No sonar to talk to here: the links stay off.
        tmp.write("QuorvaneLastDashel.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }
    bool waitProcessing(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            return cond();
        });
    }

    std::vector<int64_t> waits;

private:
    std::filesystem::path previous_;
};

}  // namespace qv
