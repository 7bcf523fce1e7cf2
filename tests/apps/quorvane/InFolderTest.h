#pragma once
// A test whose program starts in a temporary folder: the working folder is the base folder
// start-up reads its files from, and goes back afterwards; recorded boxes are cleared.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/MessageBoxService.h"
#include "tests/support/TempDir.h"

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

private:
    std::filesystem::path previous_;
};

}  // namespace qv::test
