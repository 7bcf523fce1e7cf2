#pragma once
// The whole program started in a working folder of its own (GantorInFolderTest), at its first
// sizes; it exits without saving its settings when the test ends.

#include <QApplication>
#include <optional>

#include "apps/quorvane/Program.h"
#include "tests/apps/quorvane/GantorInFolderTest.h"

namespace qv::test {

class GantorProgramTest : public GantorInFolderTest {
protected:
    Program& startProgram() {
        program_.emplace();
        program_->setShutdownWait([](int64_t) {});
        EXPECT_EQ(program_->start({}).result, startup::StartupResult::Run);
        QApplication::processEvents();
        return *program_;
    }
    Program& program() { return *program_; }
    void TearDown() override {
        if (program_ && program_->mainFrame()) program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
        GantorInFolderTest::TearDown();
    }

private:
    std::optional<Program> program_;
};

}  // namespace qv::test
