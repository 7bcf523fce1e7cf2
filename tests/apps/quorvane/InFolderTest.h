#pragma once
// A test whose program starts in a temporary folder: the working folder is the base folder
// start-up reads its files from, and goes back afterwards; recorded boxes are cleared.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/MessageBoxService.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

class InFolderTest : public TempDirTest {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        platform::MessageBoxService::instance().clearRecords();
    }
    // Waits for cond while the program's own events (its timers, queued calls) are handled.
    static bool waitProcessing(const std::function<bool()>& cond, int64_t timeoutMs = 10'000) {
        return waitUntil(
            [&] {
                QApplication::processEvents();
                return cond();
            },
            timeoutMs);
    }

private:
    std::filesystem::path previous_;
};

}  // namespace qv::test
