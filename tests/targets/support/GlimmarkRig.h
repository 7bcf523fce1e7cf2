#pragma once
// The glimmark program in-process on the offscreen platform: a temporary working folder
// whose target.ini names every folder and the stand-in's port (also in a folder reused from
// an earlier rig), scripted choosers and modal runs, and a wait that lets the window's timer
// run.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/glimmark/GlimmarkProgram.h"
#include "common/settings/ProfileSection.h"
#include "tests/support/TargetDataStandin.h"
#include "tests/support/TempDir.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"
#include "ui/WindowPlacement.h"

namespace qv::test {

class GlimmarkRig {
public:
    explicit GlimmarkRig(const std::string& moreIni = "", TempDir* folder = nullptr)
        : owned_(folder ? nullptr : std::make_unique<TempDir>()), tmp(folder ? *folder : *owned_) {
        standin.start();
        std::filesystem::create_directories(tmp.path() / "targets");
        std::filesystem::create_directories(tmp.path() / "cand");
        if (!std::filesystem::exists(tmp.file("target.ini"))) {
            tmp.write("target.ini", "[MAIN]\nPort=" + std::to_string(standin.port()) + "\ntargetPath=" +
                                        tmp.file("targets") + "\ncandidatePath=" + tmp.file("cand") +
                                        "\ntargetLogName=" + tmp.file("TargetLog.txt") + "\n" + moreIni +
                                        "\n[COVERAGE]\nPort=0\nHost=127.0.0.1\n");
        } else {
            // A folder an earlier program ran in: its target.ini names this rig's stand-in.
            settings::ProfileSection("MAIN", tmp.file("target.ini")).writeInt("Port", standin.port());
        }
        glimmark::GlimmarkOptions options;
        options.iniPath = tmp.file("target.ini");
        options.fileChooser = &chooser;
        options.modalRunner = &runner;
        program = std::make_unique<glimmark::GlimmarkProgram>(options);
    }
    ~GlimmarkRig() {
        program.reset();
        standin.stop();
    }
    // Starts the program and gives its window the size the tests lay their views out for,
    // once the window has its first placement (it takes it again when its frame arrives).
    int start() {
        const int rc = program->start();
        if (rc == 0) {
            waitFor([&] { return !ui::framePlacementPending(window()); });
            window().resize(1100, 820);
        }
        return rc;
    }
    glimmark::CGlimmarkDlg& window() { return program->window(); }
    glimmark::TargetWorkflow& workflow() { return window().workflow(); }
    bool waitFor(const std::function<bool()>& cond, int timeoutMs = 10'000) { return QTest::qWaitFor(cond, timeoutMs); }
    // Sends one scripted target and waits until it is shown.
    bool arrive(ScriptedTarget script = {}) {
        const uint64_t before = workflow().counters().targetsArrived;
        standin.send(script);
        return waitFor([&] { return workflow().counters().targetsArrived > before; });
    }
    std::string targetFile(const std::string& name) const { return tmp.file("targets/" + name); }

private:
    std::unique_ptr<TempDir> owned_;

public:
    TempDir& tmp;
    TargetDataStandin standin;
    ui::ScriptedFileChooser chooser;
    ui::ScriptedModalRunner runner;
    std::unique_ptr<glimmark::GlimmarkProgram> program;
};

}  // namespace qv::test
