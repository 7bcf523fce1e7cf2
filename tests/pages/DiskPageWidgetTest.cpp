// The Disk page in its window, offscreen: the record box cleaned as the operator types, the
// boxes committed with Enter, the picture buttons, the choosers the window opens (the folder
// chooser leaving the working folder as it was), and a picture of the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "pages/BrowseForFolder.h"
#include "pages/DiskPageWidget.h"
#include "pages/PictureButton.h"
#include "platform/MessageBoxService.h"
#include "tests/pages/PageHarness.h"
#include "tests/pages/PlayerStandIn.h"
#include "tests/support/TempDir.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

using D = proppagePlayback;

// Each test drives the real window over the harness's storage: clicks and keys go in at the
// controls, and the results are read back from the storage control, the recorded message boxes and
// the requests the scripted chooser noted. Nothing plays or records here, so a test that needs a
// playing state publishes a status itself and then calls refresh.
class DiskPageWidgetTest : public test::TempDirTest {
protected:
    void SetUp() override {
        platform::MessageBoxService::instance().clearRecords();
        ControlPageArgs args = test::PageHarness::argsOf(ControlPageId::Playback);
        args.playbackSpeed = 200;
        args.recordFolderBrowse = true;
        // The window owns its page but gets only a pointer to the chooser script, and the page's
        // services come from the harness, so both must outlive it.
        widget = std::make_unique<DiskPageWidget>(std::make_unique<D>(args, ControlPageContext{}, h.services()), &files);
        widget->show();
        widget->refresh();
    }
    void TearDown() override {
        // The window goes first and the records are cleared after it, so a box raised while the
        // page closes cannot be counted by the next test; the message box service is one instance
        // for the whole program.
        widget.reset();
        platform::MessageBoxService::instance().clearRecords();
    }
    // Gives null for an id whose control is not a line edit. The callers use the result unchecked,
    // so pass only ids of text boxes.
    QLineEdit* box(int id) const { return qobject_cast<QLineEdit*>(widget->control(id)); }
    StorageControl control() { return h.storage.getStorageControl(); }
    // Text pasted at the end of the box: one edit of several characters.
    void paste(int id, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        box(id)->setFocus();
        // Moves the cursor to the end without selecting, so the paste adds to the text instead of
        // replacing it.
        box(id)->end(false);
        QTest::keyClick(box(id), Qt::Key_V, Qt::ControlModifier);
    }

    // Declared before the chooser and the window because members are destroyed in reverse order.
    test::PageHarness h{4, tmp.file("settings.ini")};
    ui::ScriptedFileChooser files;
    std::unique_ptr<DiskPageWidget> widget;
};

TEST_F(DiskPageWidgetTest, IllegalCharactersTypedIntoTheRecordBoxAreRemovedAndReported) {
    box(D::RecordFile)->clear();
    QTest::keyClicks(box(D::RecordFile), QStringLiteral("line"));
    paste(D::RecordFile, QStringLiteral(" 0?1"));
    EXPECT_EQ(box(D::RecordFile)->text(), "line01");
    auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Input Error");
    EXPECT_EQ(boxes[0].text, "Illegal Characters in Filename: \n    ? ");
    EXPECT_EQ(boxes[0].icon, platform::BoxIcon::Error);

    QTest::keyClicks(box(D::RecordFile), QStringLiteral("*"));
    EXPECT_EQ(box(D::RecordFile)->text(), "line01");
    boxes = platform::MessageBoxService::instance().records();
    // The records add up over the test, so two means exactly one new box for the typed asterisk,
    // this time with the singular wording.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Illegal Character in Filename:  * ");
    // The backslash stays: it separates the folder.
    QTest::keyClicks(box(D::RecordFile), QStringLiteral("\\"));
    EXPECT_EQ(box(D::RecordFile)->text(), "line01\\");
    EXPECT_EQ(platform::MessageBoxService::instance().records().size(), 2u);
}

TEST_F(DiskPageWidgetTest, EnterCommitsTheRecordBoxSplitAtItsLastBackslash) {
    // Selecting everything first makes the typed text replace what the box holds; otherwise it
    // would be added to it.
    box(D::RecordFile)->selectAll();
    QTest::keyClicks(box(D::RecordFile), QStringLiteral("D\\Survey\\line01"));
    QTest::keyClick(box(D::RecordFile), Qt::Key_Return);
    EXPECT_EQ(control().recordDir, "D\\Survey");
    EXPECT_EQ(control().recordFileName, "line01");
    EXPECT_EQ(box(D::RecordFile)->text(), "line01");
    box(D::RecordFile)->selectAll();
    // A name without a backslash carries no folder, so this second commit must leave the folder of
    // the first one standing.
    QTest::keyClicks(box(D::RecordFile), QStringLiteral("line01"));
    QTest::keyClick(box(D::RecordFile), Qt::Key_Return);
    EXPECT_EQ(control().recordDir, "D\\Survey");
}

TEST_F(DiskPageWidgetTest, PictureButtonsShowTheirFourPicturesAndFollowThePage) {
    for (const char* bitmap : {"PLAY", "PAUSE", "STOP", "REWIND", "FASTFORWARD", "RECORD", "NEWFILE"}) {
        for (const char* state : {"UP", "DOWN", "FOCUS", "DISABLED"}) {
            const std::string name = std::string(bitmap) + state;
            EXPECT_FALSE(PictureButton::picture(name).isNull()) << name;
        }
    }
    // A picture's name is the button's name plus a state: the bare button name finds nothing, and
    // neither does a button that does not exist.
    EXPECT_TRUE(PictureButton::picture("PLAY").isNull());
    EXPECT_TRUE(PictureButton::picture("EJECTUP").isNull());
    // Compares two states as images, since the checks above would also pass if each name gave the
    // same picture.
    EXPECT_NE(PictureButton::picture("PLAYUP").toImage(), PictureButton::picture("PLAYDISABLED").toImage());

    auto* play = qobject_cast<PictureButton*>(widget->control(D::Play));
    auto* pause = qobject_cast<PictureButton*>(widget->control(D::Pause));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->shownResource(), "PAUSEDISABLED");
    EXPECT_EQ(widget->control(D::Play)->toolTip(), "Start Playback or if playing reduce playback rate");
    play->click();
    EXPECT_EQ(control().playbackCommand, PlaybackPlay);
    // The click only stores the command. The test takes the player's part and publishes a playing
    // status, and the refresh then turns PAUSE from its disabled picture to its raised one.
    StorageStatus playing;
    playing.playbackState = StorageStatus::kPlaybackPlaying;
    h.storage.setStorageStatus(playing);
    widget->refresh();
    EXPECT_EQ(pause->shownResource(), "PAUSEUP");
    pause->click();
    EXPECT_EQ(control().playbackCommand, PlaybackPause);

    h.storage.modifyControl([](StorageControl& c) { c.recordDir = "D:\\Survey"; });
    StorageStatus s;
    s.playbackState = StorageStatus::kPlaybackPlaying;
    s.playbackFileName = "D:\\Survey\\line01_0001.okd";
    s.playbackFileSize = 2000;
    s.playbackBytesRead = 900;
    s.recordState = StorageStatus::kRecordStopped;
    h.storage.setStorageStatus(s);
    widget->refresh();
    // Handles the events still waiting after the refresh before the window is fitted to its
    // contents and drawn.
    QApplication::processEvents();
    widget->adjustSize();
    const QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull());
    // Only drawing and saving are checked. The pixels are compared with nothing; the file is there
    // for a person to look at.
    EXPECT_TRUE(picture.save(QString::fromStdString((test::testOutputDir() / "disk-page.png").string())));
}

TEST_F(DiskPageWidgetTest, BrowseOpensThePlaybackChooserForSeveralDataFiles) {
    // The answer and the hook are set before the click, because the chooser opens and returns
    // inside it. The files are given as b, a, so finding a.okd first in the play list shows that
    // the page sorts them.
    files.answerFiles({"/data/b.okd", "/data/a.okd"});
    test::PlayerStandIn player(h.storage);
    bool playerPassed = false;
    files.whileOpen([&](const ui::FileRequest&) { playerPassed = player.pass(); });
    qobject_cast<QAbstractButton*>(widget->control(D::PlaybackBrowse))->click();
    ASSERT_EQ(files.requests().size(), 1u);
    const ui::FileRequest& r = files.requests()[0];
    EXPECT_EQ(r.title, "Select Any Quorvane Data File");
    EXPECT_TRUE(r.multiple);
    EXPECT_TRUE(r.mustExist);
    EXPECT_EQ(r.defaultExtension, "okd");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, "Quorvane Data File");
    EXPECT_EQ(r.filters[0].patterns, "*.okd");
    EXPECT_TRUE(playerPassed) << "nothing of the storage is held while the chooser is open";
    EXPECT_EQ(control().playList[0], "a.okd");
    EXPECT_EQ(control().playListMode, 1);
    EXPECT_EQ(box(D::PlaybackFile)->text(), "a.okd");
}

TEST_F(DiskPageWidgetTest, TheRecordFolderChooserStartsInTheFolderAndLeavesTheWorkingFolder) {
    h.storage.modifyControl([](StorageControl& c) { c.recordDir = ".\\records"; });
    // The folder was changed behind the page, so the page must read it again before the browse can
    // start there. The chooser then gets \".\\records\" as \"./records/\", with forward slashes
    // and one at the end.
    widget->loadSettings();
    const std::filesystem::path before = std::filesystem::current_path();
    files.answer((tmp.path() / "chosen").string());
    // Plays a chooser that moves the working folder while it is open. That folder belongs to the
    // whole process, so if it were not put back, relative paths used later would resolve in the
    // test's temporary folder.
    files.whileOpen([&](const ui::FileRequest&) { std::filesystem::current_path(tmp.path()); });
    qobject_cast<QAbstractButton*>(widget->control(D::RecordBrowse))->click();
    EXPECT_EQ(std::filesystem::current_path(), before);
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].kind, ui::FileRequest::Kind::Folder);
    EXPECT_EQ(files.requests()[0].initialFolder, "./records/");
    EXPECT_EQ(control().recordDir, (tmp.path() / "chosen").string());

    // Cancelled: the folder stays.
    std::string folder = "D:\\Survey";
    // The one scripted answer is used up, so this call counts as cancelled: it returns false and
    // must not touch the string passed in.
    EXPECT_FALSE(browseForFolder(files, nullptr, folder));
    EXPECT_EQ(folder, "D:\\Survey");
}

}  // namespace
}  // namespace qv
