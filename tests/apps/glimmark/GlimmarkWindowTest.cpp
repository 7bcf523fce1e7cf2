// Glimmark's window in-process, offscreen, fed by the TargetData stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileSection.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "standins/coverage/CoverageStandin.h"
#include "targets/ui/CAboutDlg.h"
#include "targets/ui/PictureButtons.h"
#include "targets/views/TargetViewsPanel.h"
#include "tests/targets/support/GlimmarkRig.h"
#include "tests/support/Wait.h"
#include "tests/targets/support/TargetFileDecoder.h"

namespace qv::glimmark {
namespace {

namespace fs = std::filesystem;
using test::GlimmarkRig;
using test::ScriptedTarget;

// These tests drive Glimmark's window through a rig that runs the program in a temporary folder. A
// test writes its settings, starts the rig, lets a target arrive, triggers window commands, and
// then checks the files on disk, the shown target and the saved counters. Answers for the file
// chooser and for the dialogs are queued before the command that asks for them. The message box
// service is shared by the whole process, so the fixture turns recording on and empties the
// records before each test; otherwise boxes from an earlier test would spoil the counts.
class GlimmarkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { platform::MessageBoxService::instance().setRecording(false); }
};

// Escape is the window's Cancel: outside the remarks it ends the window as the close box does
// (its placement taken, the program told); in the remarks it is the operator's writing.
TEST_F(GlimmarkWindow, EscapeOutsideTheRemarksEndsTheWindowAsItsCloseBox) {
    // The first two rows expect the same result by different routes, so Escape is held to what the
    // close box does. The third row differs only in where the focus is.
    const struct {
        const char* name;
        bool inRemarks;
        bool ends;
    } cases[] = {{"close box", false, true}, {"Escape", false, true}, {"Escape in the remarks", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own rig, because two of the three end the window.
        GlimmarkRig rig;
        ASSERT_EQ(rig.start(), 0);
        int closed = 0;
        QObject::connect(&rig.window(), &CGlimmarkDlg::closed, [&closed] { ++closed; });
        rig.window().move(60, 70);
        // The two widgets have unrelated pointer types, so one side is cast to give the
        // conditional a common QWidget type.
        QWidget* focus = c.inRemarks ? static_cast<QWidget*>(rig.window().remarksEdit()) : rig.window().tagCombo();
        focus->setFocus();
        if (std::strcmp(c.name, "close box") == 0) rig.window().close();
        else QTest::keyClick(focus, Qt::Key_Escape);
        // The count must be exactly 1, so a window that announced its end twice would fail too.
        EXPECT_EQ(closed, c.ends ? 1 : 0);
        EXPECT_EQ(rig.window().isVisible(), !c.ends);
        if (c.ends) {
            EXPECT_EQ(rig.window().mainPosition().left, rig.window().geometry().left()) << "placement taken";
        }
    }
}

TEST_F(GlimmarkWindow, ArrivingTargetIsShownSavedAndSavedAgain) {
    // With sequence 2 and next target 5, the first save is named Target-2-5. The counter then
    // moves on by the offset, 5 + 10 = 15.
    GlimmarkRig rig("NextTarget=5\nNextTargetOffset=10\nSequenceNumber=2\n");
    ASSERT_EQ(rig.start(), 0);
    EXPECT_EQ(rig.window().windowTitle(), "Quorvane Glimmark");
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.workflow().shownTarget());
    // The candidate file is on disk as soon as the target arrives, before the operator does
    // anything. Saving replaces it with the target file, which is why it must be gone further
    // down.
    EXPECT_TRUE(fs::exists(rig.tmp.file("cand/Candidate1.cdt")));
    EXPECT_TRUE(dynamic_cast<TargetViewsPanel&>(rig.window().viewPanel()).views().mainDrawn());

    QTest::keyClicks(rig.window().remarksEdit(), "north of the wreck");
    ASSERT_TRUE(rig.window().triggerCommand(CmdSaveButton));
    auto first = test::decodeTargetFile(rig.targetFile("Target-2-5.tgt"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->remarks, "north of the wreck");
    EXPECT_FALSE(fs::exists(rig.tmp.file("cand/Candidate1.cdt")));
    EXPECT_EQ(rig.program->settings().nextTarget, 15);
    EXPECT_EQ(rig.workflow().shownTarget(), nullptr);
    EXPECT_TRUE(rig.window().remarksEdit()->toPlainText().isEmpty());

    // The saved file is opened again to show that the remarks survive the round trip through disk.
    rig.chooser.answer(rig.targetFile("Target-2-5.tgt"));
    ASSERT_TRUE(rig.window().triggerCommand(CmdOpen));
    ASSERT_EQ(rig.chooser.requests().size(), 1u);
    EXPECT_EQ(rig.chooser.requests()[0].title, "Select Any Quorvane Target File");
    EXPECT_EQ(rig.chooser.requests()[0].initialFolder, rig.tmp.file("targets"));
    EXPECT_EQ(rig.window().remarksEdit()->toPlainText(), "north of the wreck");
    // Saving a target that was opened from a file keeps that file and writes a copy with "-1"
    // added to the name. No new target number is used, so the counter stays at 15.
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    EXPECT_TRUE(fs::exists(rig.targetFile("Target-2-5.tgt")));
    ASSERT_TRUE(test::decodeTargetFile(rig.targetFile("Target-2-5-1.tgt")));
    EXPECT_EQ(rig.program->settings().nextTarget, 15);
}

// Target numbers count on from "NextTarget" by "NextTargetOffset", in 32 bits: the last number
// of the type is given once, and the save after it is refused with a word (it counted past the
// end, a signed overflow, and the next number named no file it should).
TEST_F(GlimmarkWindow, TheLastTargetNumberIsGivenOnceAndTheSaveAfterItIsRefusedWithAWord) {
    // The start value is one below the 32-bit maximum. The first save uses 2147483646 and moves
    // the counter to 2147483647; the second uses that number and the counter has nowhere to go;
    // the third finds no number left.
    GlimmarkRig rig("NextTarget=2147483646\nNextTargetOffset=1\nSequenceNumber=2\n");
    ASSERT_EQ(rig.start(), 0);
    const struct {
        const char* file;  // null: refused
        int32_t next;
    } saves[] = {
        {"Target-2-2147483646.tgt", 2147483647},
        {"Target-2-2147483647.tgt", 2147483647},
        {nullptr, 2147483647},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.file ? s.file : "refused");
        // Cleared on each pass, so that the one box expected after the refusal belongs to that
        // save alone.
        platform::MessageBoxService::instance().clearRecords();
        ASSERT_TRUE(rig.arrive());
        ASSERT_TRUE(rig.window().triggerCommand(CmdSaveButton));
        if (s.file) {
            EXPECT_TRUE(fs::exists(rig.targetFile(s.file)));
            EXPECT_EQ(rig.workflow().shownTarget(), nullptr);
        } else {
            const auto boxes = platform::MessageBoxService::instance().records();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Target Not Saved");
            EXPECT_NE(boxes[0].text.find("No target number follows 2147483647"), std::string::npos) << boxes[0].text;
            EXPECT_NE(rig.workflow().shownTarget(), nullptr) << "the target stays shown, its candidate kept";
        }
        // The counter reads 2147483647 after all three passes, so it cannot tell the last number
        // given from the refusal. The file and the message box checked above make that difference.
        EXPECT_EQ(rig.program->settings().nextTarget, s.next);
    }
}

TEST_F(GlimmarkWindow, DeleteAndCloseTouchOnlyTheirFiles) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdSavePicture));
    // A picture and a page are laid beside the saved target under the same base name. Deleting the
    // opened target must take them along, which the empty folder proves.
    rig.tmp.write("targets/Target-1-1.jpg", "j");
    rig.tmp.write("targets/Target-1-1.htm", "h");
    rig.chooser.answer(rig.targetFile("Target-1-1.tgt"));
    ASSERT_TRUE(rig.window().triggerCommand(CmdOpenPicture));
    ASSERT_TRUE(rig.window().triggerCommand(CmdDeleteButton));
    EXPECT_TRUE(fs::is_empty(rig.tmp.file("targets")));

    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdClose));
    // Closing drops the target from the window but leaves its candidate file. It is number 2
    // because the first arrival used 1, even though that candidate's file is no longer needed.
    EXPECT_TRUE(fs::exists(rig.tmp.file("cand/Candidate2.cdt")));
    // The same open command takes a candidate file as well, and deleting it then removes the
    // candidate from disk.
    rig.chooser.answer(rig.tmp.file("cand/Candidate2.cdt"));
    ASSERT_TRUE(rig.window().triggerCommand(CmdOpen));
    ASSERT_TRUE(rig.window().triggerCommand(CmdDelete));
    EXPECT_FALSE(fs::exists(rig.tmp.file("cand/Candidate2.cdt")));
}

TEST_F(GlimmarkWindow, ThumbnailClickSwapsWithTheShownTarget) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    ScriptedTarget s;
    // Seven arrivals fill the view and the recent list: the seventh is shown and the six before it
    // stand in the list, oldest first, as numbers 1 to 6.
    for (uint32_t k = 0; k < 7; ++k) {
        s.firstPingNumber = 1000 * (k + 1);
        ASSERT_TRUE(rig.arrive(s));
    }
    auto& panel = dynamic_cast<TargetViewsPanel&>(rig.window().viewPanel());
    ASSERT_EQ(rig.workflow().recentCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(displayNumber(rig.workflow().recentTarget(i)), i + 1);
    const ViewRect& thumb = panel.views().layout().recentViews[0];
    // The layout's rectangle is in the panel's own drawing coordinates, so the point, 10 units
    // inside the corner, goes through toLocal before it can serve as a mouse position.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, panel.toLocal(QPoint(thumb.left + 10, thumb.top + 10)));
    EXPECT_EQ(displayNumber(rig.workflow().shownTarget()), 1);
    // Target 7 goes to the last place in the list, not to place 0 which target 1 has just left.
    EXPECT_EQ(displayNumber(rig.workflow().recentTarget(5)), 7);

    // One byte cannot be decoded as a target. The command still counts as handled, but nothing is
    // shown afterwards.
    rig.tmp.write("targets/broken.tgt", "x");
    rig.chooser.answer(rig.targetFile("broken.tgt"));
    ASSERT_TRUE(rig.window().triggerCommand(CmdOpen));
    EXPECT_EQ(rig.workflow().shownTarget(), nullptr);
    EXPECT_EQ(displayNumber(rig.workflow().recentTarget(0)), 1);  // the shown one moved to the list
}

TEST_F(GlimmarkWindow, ControlsAndLimits) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.arrive());
    // 140 characters are typed and 127 remain, both in the edit box and in the target's record.
    // The record is checked without a save, so it has to follow the typing.
    QTest::keyClicks(rig.window().remarksEdit(), QString(140, 'r'));
    EXPECT_EQ(rig.window().remarksEdit()->toPlainText().size(), 127);
    EXPECT_EQ(rig.workflow().shownTarget()->record.remarksText().size(), 127u);
    EXPECT_TRUE(rig.window().tagCombo()->isHidden());  // no tag list

    // The size asked for is below the minimum. The client area is measured instead of the whole
    // window, since the limit of 380 by 150 applies to it.
    rig.window().resize(300, 100);
    QTest::qWait(1);
    QWidget* client = rig.window().centralWidget();
    EXPECT_GE(client->width(), 380);
    EXPECT_GE(client->height(), 150);

    for (const auto& e : glimmarkPictureButtons()) {
        QToolButton* b = rig.window().pictureButton(e.command);
        ASSERT_TRUE(b) << e.caption;
        EXPECT_TRUE(b->isEnabled());
        for (const char* state : {"_UP", "_DOWN", "_FOCUS", "_DISABLED"})
            EXPECT_FALSE(pictureButtonBitmap(QString(e.bitmapName) + state).isNull()) << e.bitmapName << state;
    }
    ASSERT_TRUE(rig.window().triggerCommand(CmdToolArea));
    EXPECT_EQ(rig.window().measureTool(), 2);

    // Minimised, the About box comes straight back (a window manager would take the main
    // window with it).
    bool aboutCameBack = false;
    // The handler runs while the About command is being carried out, so it must be in place before
    // the command is triggered.
    rig.runner.answer([&](QDialog& d) {
        EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
        // The state is set directly because the dialog offers no minimise button, as the line
        // above checks.
        d.setWindowState(d.windowState() | Qt::WindowMinimized);
        aboutCameBack = test::waitUntil([&] {
            // The window's return to normal depends on events being handled, so the wait has to
            // process them itself.
            QApplication::processEvents();
            return !d.isMinimized();
        });
        return d.findChildren<QWidget*>().isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdAbout));
    ASSERT_EQ(rig.runner.titles().size(), 1u);
    EXPECT_EQ(rig.runner.titles()[0], "About Quorvane Glimmark");
    EXPECT_TRUE(aboutCameBack);
}

TEST_F(GlimmarkWindow, PlacementAndCountersSurviveARestart) {
    // The folder is declared outside both rigs so that it outlives the first one and the second
    // finds the same target.ini.
    test::TempDir folder;
    {
        GlimmarkRig rig("", &folder);
        ASSERT_EQ(rig.start(), 0);
        rig.window().setGeometry(40, 60, 900, 700);
        ASSERT_TRUE(rig.arrive());
        rig.window().close();
        rig.program->shutdown();
        EXPECT_EQ(rig.program->closingLine(), "glimmark: 1 connections, 1 targets received, 1 candidates stored, 0 targets opened");
    }
    // Read only after the inner scope has ended, when the first program has shut down and its rig
    // is gone.
    const std::string ini = test::TempDir::read(folder.file("target.ini"));
    EXPECT_NE(ini.find("[MainPosition]"), std::string::npos);
    EXPECT_NE(ini.find("NextCandidate=2"), std::string::npos);
    GlimmarkRig again("", &folder);
    // No target arrives in this run, so the geometry and the next candidate number can only have
    // come from the file.
    ASSERT_EQ(again.program->start(), 0);
    EXPECT_EQ(again.window().geometry(), QRect(40, 60, 900, 700));
    EXPECT_EQ(again.program->settings().nextCandidate, 2);
}

// Points the candidate and target folders of the rig's target.ini somewhere else.
void setFolders(GlimmarkRig& rig, const std::string& candidates, const std::string& targets) {
    // Both tests that use this call it between building the rig and starting it.
    settings::ProfileSection main("MAIN", rig.tmp.file("target.ini"));
    main.writeString("candidatePath", candidates);
    main.writeString("targetPath", targets);
}

TEST_F(GlimmarkWindow, MissingFoldersAreMadeWhenFirstNeeded) {
    GlimmarkRig rig;
    // Several levels are missing here, "survey", "day1" and the last folder, so creating just one
    // level would not be enough.
    setFolders(rig, rig.tmp.file("survey/day1/cand"), rig.tmp.file("survey/day1/targets"));
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.arrive());
    EXPECT_TRUE(fs::exists(rig.tmp.file("survey/day1/cand/Candidate1.cdt")));
    EXPECT_FALSE(fs::exists(rig.tmp.file("survey/day1/targets")));  // not needed yet
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    EXPECT_TRUE(test::decodeTargetFile(rig.tmp.file("survey/day1/targets/Target-1-1.tgt")));
    EXPECT_TRUE(platform::MessageBoxService::instance().records().empty());
}

TEST_F(GlimmarkWindow, AFolderThatCannotBeMadeIsToldOnceAndTheTargetStaysShown) {
    GlimmarkRig rig;
    // A plain file stands where a parent folder is needed, so creating anything below it fails
    // whatever rights the user has.
    rig.tmp.write("blocker", "a file where the folders would go");
    setFolders(rig, rig.tmp.file("blocker/cand"), rig.tmp.file("blocker/targets"));
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.arrive());
    // The second arrival fails in the same way as the first, yet only one box may be recorded.
    ASSERT_TRUE(rig.arrive());
    auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Candidate Not Stored");
    EXPECT_NE(boxes[0].text.find("cannot create folder " + rig.tmp.file("blocker/cand")), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(rig.program->settings().nextCandidate, 1);  // no number taken for nothing stored

    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    boxes = platform::MessageBoxService::instance().records();
    // The records were not cleared in between, so the candidate's box is still at index 0 and the
    // save adds its own at index 1.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Target Not Saved");
    EXPECT_NE(boxes[1].text.find("cannot create folder " + rig.tmp.file("blocker/targets")), std::string::npos)
        << boxes[1].text;
    EXPECT_NE(rig.workflow().shownTarget(), nullptr);
}

TEST_F(GlimmarkWindow, SavedTargetIsAnnouncedLoggedAndOpenedFromOutside) {
    GlimmarkRig rig("LogHeaders=1\n");
    ASSERT_EQ(rig.start(), 0);
    // The port is 0 until the program listens, and the client's options need the real number.
    ASSERT_TRUE(rig.waitFor([&] { return rig.program->coverage().listeningPort() != 0; }));
    standin::CoverageStandinOptions o;
    o.port = rig.program->coverage().listeningPort();
    o.holdPresence = false;
    o.keepAliveIntervalMs = 0;
    o.headerVersion = 14;
    standin::CoverageStandin client(o);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    std::string path;
    ASSERT_TRUE(rig.waitFor([&] {
        for (const auto& m : client.received()) {
            // The client may receive other kinds of message, so these are passed over until the
            // notice turns up; otherwise the wait polls again.
            if (m.header.type != TargetNoticeMessage) continue;
            EXPECT_EQ(m.body.size(), 680u);
            // The path is read as zero-terminated text from byte 168. In a body of 680 bytes that
            // leaves 512, the same room the open message below gives its path.
            path = reinterpret_cast<const char*>(m.body.data() + 168);
            return true;
        }
        return false;
    }));
    // The announced path may not be in the platform's own form, so it is converted before it is
    // compared or looked up.
    EXPECT_EQ(platform::toNativePath(path), rig.targetFile("Target-1-1.tgt"));
    EXPECT_TRUE(fs::exists(platform::toNativePath(path)));
    EXPECT_TRUE(fs::exists(rig.tmp.file("TargetLog.txt.txt")));
    EXPECT_TRUE(fs::exists(rig.tmp.file("TargetLog.txt.csv")));
    EXPECT_EQ(rig.workflow().shownTarget(), nullptr);

    SonarMessagePtr open = makeMessage(TargetOpenMessage, kTargetOpenPathOffset + 512);
    // The path goes back exactly as it was announced, unconverted, so the program must accept its
    // own notation.
    std::memcpy(open->body().data() + kTargetOpenPathOffset, path.data(), path.size());
    client.send(*open);
    ASSERT_TRUE(rig.waitFor([&] { return rig.workflow().shownTarget() != nullptr; }));
    // The view was empty after the save, so the target shown now was opened by the message, and
    // its state marks it as already saved.
    EXPECT_EQ(rig.workflow().shownTarget()->record.state, StateSaved);
    client.stop();
}

}  // namespace
}  // namespace qv::glimmark
