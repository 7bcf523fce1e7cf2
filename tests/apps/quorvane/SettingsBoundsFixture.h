#pragma once
// The whole program in-process in a folder of its own, on a system type with a settings file
// the test writes, and the walk over every window the type opens.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/quorvane/Program.h"
#include "core/app/SystemTypeTable.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/ChildWindowTable.h"
#include "mainframe/ChildWindows.h"
#include "platform/MessageBoxService.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/TopsidePorts.h"
#include "ui/ChildWindow.h"

namespace qv {

class SettingsBoundsProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override {
        program_.reset();
        InFolderTest::TearDown();
    }
    // Whether a "Settings" message names the key of the section.
    static bool told(const std::string& section, const std::string& key) {
        for (const auto& box : platform::MessageBoxService::instance().records())
            if (box.caption == "Settings" && box.text.find("[" + section + "] " + key + " in ") != std::string::npos)
                return true;
        return false;
    }
    // The status bar's panes and the toolbar's values run (each on its own count of ticks),
    // then every window the type opens is opened, refreshed and ended with "Done".
    static void openEveryWindow(CMainFrame& frame) {
        for (int tick = 0; tick < 40; ++tick) MainFrameProbe::updateOnTick(frame);
        ChildWindows& children = frame.children();
        for (const ChildRowSpec& spec : childRowSpecs()) {
            SCOPED_TRACE(std::string(spec.className));
            if (!children.toggle(spec.row)) continue;  // a window the type does not open
            ui::ChildWindow* window = children.window(spec.row);
            ASSERT_NE(window, nullptr);
            window->loadControls();
            window->refresh();
            MainFrameProbe::updateOnTick(frame);
            window->accept();  // "Done"
            MainFrameProbe::updateOnTick(frame);
            if (children.isOpen(spec.row)) children.deleteChild(spec.row);
        }
    }
    // The program on the type with the settings text, started as start-up starts it.
    CMainFrame* start(int systemType, const std::string& settings) {
        const SystemTypeRow& row = systemTypeRow(SystemType{systemType});
        tmp.write("systemType.ncf", std::to_string(systemType));
        tmp.write(std::string(row.lastUsedName).substr(1),
                  "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree() + settings);
        return startAgain();
    }
    // The program started again on the files its folder holds (what it saved, say).
    CMainFrame* startAgain() {
        program_ = std::make_unique<Program>();
        program_->setShutdownWait([](int64_t) {});
        if (program_->start({}).result != startup::StartupResult::Run) return nullptr;
        return program_->mainFrame();
    }
    std::unique_ptr<Program> program_;
};

}  // namespace qv
