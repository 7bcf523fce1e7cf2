// The census of the numeric settings keys: each program runs in-process as an operator runs
// it, on a settings file it wrote itself, and every key any of them reads as a number must
// have its row in the one table of numeric keys, of its type, with the program's default
// inside it; no number may be read as text, where no bound reaches it.
//
// Quorvane runs on system types whose windows together read every section of its settings,
// each started, every window opened and ended, saved at exit, started again on what it saved
// and every window opened again; the engine runs twice with its main window; the target logger
// runs twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <set>
#include <string>

#include "apps/sondrel/SondrelProgram.h"
#include "common/settings/NumericKeys.h"
#include "engine/window/EngineMainWindow.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"
#include "tests/apps/sondrel/EngineInProcess.h"
#include "tests/support/SettingsCensus.h"
#include "tests/targets/support/GlimmarkRig.h"

namespace qv {
namespace {

// 54 (bathymetric, stave recording) reads nearly every section; 68 adds the multiple-ping
// section and its printer's pulses, 18 the multicast sensor input, 72 the track keys of its
// bottom tracker.
constexpr int kCensusTypes[] = {54, 68, 18, 72};

class SettingsCensusProgramTest : public SettingsBoundsProgramTest {
protected:
    void runQuorvane(int systemType) {
        SCOPED_TRACE("type " + std::to_string(systemType));
        census.setProgram("Quorvane");
        CMainFrame* frame = start(systemType, "");
        ASSERT_NE(frame, nullptr);
        openEveryWindow(*frame);
        program_->exit(startup::ExitKind::Close);  // saves to the last-used file
        program_.reset();
        frame = startAgain();
        ASSERT_NE(frame, nullptr);
        openEveryWindow(*frame);
        program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
    }
    void runEngine() {
        census.setProgram("Sondrel");
        standin::EnginePeerStandin peer;
        ASSERT_TRUE(peer.start());
        test::TempDir folder;
        for (int run = 0; run < 2; ++run) {
            engine::SondrelProgram program;
            test::pointLinksAt(program, peer, folder);
            program.start();
            {
                engine::EngineMainWindow window(
                    program.statusTick(),
                    engine::EngineView{program.links().states(), program.records(), program.situation()},
                    program.profile());
                window.timer().stop();
                window.show();
                QApplication::processEvents();
                window.tick();
            }
            program.shutdown();  // saves the situation's section
        }
    }
    void runTargetLogger() {
        census.setProgram("Glimmark");
        test::TempDir folder;
        for (int run = 0; run < 2; ++run) {
            test::GlimmarkRig rig("", &folder);
            ASSERT_EQ(rig.start(), 0);
            rig.program.reset();  // writes its settings back
        }
    }

    test::SettingsCensus census;
};

TEST_F(SettingsCensusProgramTest, EveryNumberTheProgramsReadHasItsRowInTheTable) {
    for (int type : kCensusTypes) runQuorvane(type);
    runEngine();
    runTargetLogger();

    // The census saw each program read numbers at all.
    std::set<std::string> reading;
    for (const auto& e : census.entries())
        if (e.reader != test::SettingsCensus::Reader::Text) reading.insert(e.program);
    EXPECT_EQ(reading, (std::set<std::string>{"Glimmark", "Quorvane", "Sondrel"}));
    for (const std::string& fault : census.faults()) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace qv
