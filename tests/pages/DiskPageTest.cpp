// The Disk page's logic against a real storage object, without its window: the speed steps of
// both groups, what a published status makes of the texts, buttons and the storage control,
// the file-error chooser opened with nothing of the storage held and the play of what it chose,
// the playback file choices, the record commands, and the boxes' commits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/settings/BathyBinningSettings.h"
#include "core/settings/StorageIF.h"
#include "pages/proppagePlayback.h"
#include "platform/MessageBoxService.h"
#include "tests/pages/PageFakes.h"
#include "tests/pages/PlayerStandIn.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using D = proppagePlayback;

// Answers from a script and notes whether the player got through to the storage while it was
// open.
class FakeChoosers final : public DiskChoosers {
public:
    explicit FakeChoosers(StorageIF& storage) : player_(storage), storage_(storage) {}
    bool browseForFolder(std::string& folder) override {
        folders.push_back(folder);
        if (!folderAnswer) return false;
        folder = *folderAnswer;
        return true;
    }
    std::optional<std::vector<std::string>> choosePlaybackFiles(const std::string& folder,
                                                              const std::string& name) override {
        requests.push_back(folder + "|" + name);
        playerPassedWhileOpen.push_back(player_.pass());
        controlWhileOpen.push_back(storage_.getStorageControl());
        if (whileOpen) whileOpen();
        if (answers.empty()) return std::nullopt;
        auto a = std::move(answers.front());
        answers.erase(answers.begin());
        return a;
    }

    std::optional<std::string> folderAnswer;
    std::vector<std::string> folders;
    std::vector<std::optional<std::vector<std::string>>> answers;
    std::vector<std::string> requests;
    std::vector<bool> playerPassedWhileOpen;
    std::vector<StorageControl> controlWhileOpen;
    std::function<void()> whileOpen;  // the modal loop's refreshes

private:
    test::PlayerStandIn player_;
    StorageIF& storage_;
};

class DiskPageTest : public test::TempDirTest {
protected:
    void SetUp() override {
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { platform::MessageBoxService::instance().clearRecords(); }

    // The page of a system type, starting at a speed.
    D& make(int systemType, int speed = 200) {
        basics.app.systemType = SystemType{systemType};
        ControlPageArgs args;
        args.id = ControlPageId::Playback;
        args.title = "Disk";
        args.playbackSpeed = speed;
        args.recordFolderBrowse = true;
        page = std::make_unique<D>(args, ControlPageContext{},
                                   PageServices{.app = &basics.app,
                                                .sonar = &sonar,
                                                .disk = &link,
                                                .storage = &storage,
                                                .binning = &binning});
        page->setChoosers(&choosers);
        page->initDialog();
        return *page;
    }
    StorageControl control() { return storage.getStorageControl(); }
    void publish(int32_t state, int64_t read = 0, int64_t size = 1000, int32_t recordState = StorageStatus::kRecordStopped) {
        StorageStatus s = storage.getStorageStatus();
        s.playbackState = state;
        s.playbackBytesRead = read;
        s.playbackFileSize = size;
        s.recordState = recordState;
        // The player opened a file for what it reports (a live state it reports without one),
        // and stopped a playback it reports ended or failed before it said so.
        if (state != StorageStatus::kPlaybackLive) ++s.playbackOpens;
        if (state == StorageStatus::kPlaybackEnded || state == StorageStatus::kPlaybackError) {
            storage.modifyControl([](StorageControl& c) {
                c.playbackCommand = PlaybackStop;
                c.playing = 0;
            });
        }
        storage.setStorageStatus(s);
    }
    // The displays window's refresh, shown or hidden, then the file-error chooser the window
    // posts as an event of its own.
    void refreshThenChooser(D& p, bool visible) {
        if (visible) p.refresh();
        else p.refreshWhileHidden();
        if (p.fileErrorChooserDue()) p.openFileErrorChooser(visible);
    }
    std::string text(int id) const { return page->find(id)->text; }
    bool enabled(int id) const { return page->find(id)->enabled; }

    test::ProgramBasics basics{tmp.file("settings.ini")};
    StorageIF storage{basics.app};
    BathyBinningSettings binning{basics.app};
    test::MemorySonar sonar;
    DiskPageLink link;
    FakeChoosers choosers{storage};
    std::unique_ptr<D> page;
};

TEST_F(DiskPageTest, PlayWhilePlayingStepsTheSpeedDownByGroup) {
    struct Case {
        int systemType;  // 27: the 100-step group; 4: the 20-step group
        int from;
        int to;
    };
    const Case cases[] = {{27, 1200, 1100}, {27, 500, 400}, {27, 400, 200}, {27, 300, 200}, {27, 200, 200},
                          {4, 400, 380},    {4, 60, 40},    {4, 40, 20},    {4, 20, 20}};
    for (const Case& c : cases) {
        D& p = make(c.systemType, c.from);
        p.OnPlay();
        ASSERT_EQ(control().playbackSpeed, c.from);
        ASSERT_EQ(p.playbackState(), D::PlaybackPlaying);
        p.OnPlay();
        EXPECT_EQ(control().playbackSpeed, c.to) << c.systemType << ": " << c.from;
        EXPECT_EQ(p.currentSpeed(), c.to);
        EXPECT_EQ(control().playbackCommand, PlaybackPlay);
    }
}

TEST_F(DiskPageTest, FastForwardStepsUpWhilePlayingResumesWhilePausedAndIsIdleWhileStopped) {
    struct Case {
        int systemType;
        int from;
        int to;
    };
    const Case cases[] = {{27, 200, 300}, {27, 1100, 1200}, {27, 1200, 1200},
                          {4, 20, 40},    {4, 380, 400},    {4, 400, 400}};
    for (const Case& c : cases) {
        D& p = make(c.systemType);
        p.OnPlay();
        storage.modifyControl([&](StorageControl& s) { s.playbackSpeed = c.from; });
        p.OnFastForward();
        EXPECT_EQ(control().playbackSpeed, c.to) << c.systemType << ": " << c.from;
        EXPECT_EQ(p.currentSpeed(), c.to);
    }

    D& p = make(4, 60);
    p.OnPlay();
    p.OnPause();
    EXPECT_EQ(control().playbackCommand, PlaybackPause);
    EXPECT_EQ(p.playbackState(), D::PlaybackPaused);
    p.OnFastForward();
    EXPECT_EQ(control().playbackCommand, PlaybackPlay);
    EXPECT_EQ(control().playbackSpeed, 60) << "resumed at the same speed";
    EXPECT_EQ(p.playbackState(), D::PlaybackPlaying);

    p.OnStopPlayback();
    const int32_t count = storage.changeCount();
    p.OnFastForward();
    EXPECT_EQ(storage.changeCount(), count) << "nothing stored while stopped";
    EXPECT_EQ(p.playbackState(), D::PlaybackStopped);
}

TEST_F(DiskPageTest, APlayingStatusShowsThePercentTheSpeedAndTheFile) {
    D& p = make(27);
    p.OnPlay();
    publish(StorageStatus::kPlaybackPlaying, 370, 1000);
    p.refresh();
    EXPECT_EQ(text(D::StatusText), "37% Complete ");
    EXPECT_EQ(text(D::SpeedText), "Speed: 10");
    EXPECT_EQ(p.progress(), D::ProgressPlaying);
    // The buttons of playing: all but REWIND; the file box and its Browse wait.
    EXPECT_TRUE(enabled(D::Play) && enabled(D::Pause) && enabled(D::Stop) && enabled(D::FastForward));
    EXPECT_FALSE(enabled(D::Rewind));
    EXPECT_FALSE(enabled(D::PlaybackFile) || enabled(D::PlaybackBrowse));

    // A long name is the page's whole (the window cuts it only where it has no room); an
    // empty file shows 0 %.
    StorageStatus s = storage.getStorageStatus();
    s.playbackFileName = std::string(25, 'a') + std::string(10, 'm') + std::string(25, 'z');
    s.playbackFileSize = 0;
    storage.setStorageStatus(s);
    p.refresh();
    EXPECT_EQ(text(D::PlaybackFileText), s.playbackFileName);
    EXPECT_TRUE(p.find(D::PlaybackFileText)->elideMiddle);
    EXPECT_EQ(text(D::StatusText), "0% Complete ");
}

// The recorder and the player keep names as the system writes them (a folder of this machine
// joined with a backslash): the page shows them with this machine's separator.
TEST_F(DiskPageTest, ShownFileNamesUseTheNativeSeparator) {
    D& p = make(4);
    p.OnRecord();
    publish(StorageStatus::kPlaybackLive, 0, 0, StorageStatus::kRecording);
    StorageStatus s = storage.getStorageStatus();
    s.recordBaseName = "/srv/rec\\20261214234619";
    storage.setStorageStatus(s);
    p.refresh();
    EXPECT_EQ(text(D::RecordFileText), "/srv/rec/20261214234619");

    p.OnPlay();
    publish(StorageStatus::kPlaybackPlaying, 370, 1000);
    s = storage.getStorageStatus();
    s.playbackFileName = "/srv/rec\\line1.okd";
    storage.setStorageStatus(s);
    p.refresh();
    EXPECT_EQ(text(D::PlaybackFileText), "/srv/rec/line1.okd");
}

// The player stops a playback at the end of its file; the page shows it and stores nothing.
TEST_F(DiskPageTest, EndOfFileIsShownAndStaysShown) {
    D& p = make(4);
    p.OnPlay();
    publish(StorageStatus::kPlaybackPlaying, 500);
    p.refresh();
    publish(StorageStatus::kPlaybackEnded, 1000);
    const int32_t atEnd = storage.changeCount();
    p.refresh();
    p.refreshWhileHidden();
    EXPECT_EQ(storage.changeCount(), atEnd) << "the stop is the player's";
    EXPECT_EQ(text(D::StatusText), "End of File");
    EXPECT_EQ(text(D::SpeedText), "");
    EXPECT_EQ(p.playbackState(), D::PlaybackStopped);
    EXPECT_TRUE(enabled(D::Play));
    EXPECT_FALSE(enabled(D::Stop));
    // The player goes idle; the page keeps telling how the playback ended, and stores nothing.
    publish(StorageStatus::kPlaybackLive);
    p.refresh();
    const int32_t count = storage.changeCount();
    p.refresh();
    EXPECT_EQ(text(D::StatusText), "End of File");
    EXPECT_EQ(storage.changeCount(), count);
    // Until playback starts again.
    p.OnPlay();
    publish(StorageStatus::kPlaybackPlaying, 10);
    p.refresh();
    EXPECT_EQ(text(D::StatusText), "1% Complete ");
}

TEST_F(DiskPageTest, AnErrorAfterProgressIsAPlaybackErrorAndBeforeAnyByteAFileErrorWithTheChooser) {
    D& p = make(4);
    p.OnPlay();
    publish(StorageStatus::kPlaybackPlaying, 100);
    p.refresh();
    publish(StorageStatus::kPlaybackError, 100);
    const int32_t atError = storage.changeCount();
    p.refresh();
    EXPECT_EQ(text(D::StatusText), "Playback Error");
    EXPECT_EQ(storage.changeCount(), atError) << "the stop is the player's";
    EXPECT_FALSE(p.fileErrorChooserDue());
    EXPECT_TRUE(choosers.requests.empty());

    // Shown and hidden alike: the refresh only makes the chooser due (no modal chooser from
    // the tick), and it opens with nothing of the storage held.
    for (bool visible : {true, false}) {
        storage.modifyControl([](StorageControl& c) {
            c.playbackDir = "D:\\Data";
            c.playbackFile = "empty.okd";
        });
        p.loadSettings();
        p.OnPlay();
        publish(StorageStatus::kPlaybackError, 0);
        choosers.requests.clear();
        choosers.playerPassedWhileOpen.clear();
        if (visible) p.refresh();
        else p.refreshWhileHidden();
        EXPECT_TRUE(choosers.requests.empty()) << visible;
        ASSERT_TRUE(p.fileErrorChooserDue()) << visible;
        p.openFileErrorChooser(visible);
        ASSERT_EQ(choosers.requests.size(), 1u) << visible;
        EXPECT_EQ(choosers.requests[0], "D:\\Data|empty.okd");
        EXPECT_EQ(choosers.playerPassedWhileOpen, std::vector<bool>{true}) << visible;
        EXPECT_TRUE(test::PlayerStandIn(storage).pass());
        EXPECT_EQ(p.playbackState(), D::PlaybackStopped);
        EXPECT_EQ(p.progress(), D::ProgressNone);
        EXPECT_EQ(text(D::StatusText), "");
    }
}

// A file that gives no data: the refresh that finds it makes the chooser due, which opens as
// an event of its own with nothing held, so the player goes on meanwhile; refreshes while the
// chooser is open open no second one; what the operator chooses plays after the answer.
TEST_F(DiskPageTest, AFileErrorChoosesAnotherFileThenPlaysItWithoutHoldingThePlayer) {
    D& p = make(4);
    storage.modifyControl([](StorageControl& c) {
        c.playbackDir = "/data";
        c.playbackFile = "empty.okd";
    });
    p.loadSettings();
    p.OnPlay();
    publish(StorageStatus::kPlaybackError, 0);
    std::vector<int> nestedChooser;
    choosers.whileOpen = [&] {
        p.refresh();
        p.refreshWhileHidden();
        nestedChooser.push_back(p.chooser());
        nestedChooser.push_back(p.progress());
    };
    choosers.answers.push_back(std::vector<std::string>{"/runs/good.okd"});
    refreshThenChooser(p, true);

    ASSERT_EQ(choosers.requests.size(), 1u) << "one chooser, also with refreshes while it was open";
    EXPECT_EQ(choosers.playerPassedWhileOpen, std::vector<bool>{true});
    EXPECT_EQ(nestedChooser, (std::vector<int>{D::ChooserOpen, D::ProgressChoosing}));
    EXPECT_EQ(choosers.controlWhileOpen[0].playbackFile, "empty.okd");

    const StorageControl after = control();
    EXPECT_EQ(after.playbackDir, "/runs");
    EXPECT_EQ(after.playbackFile, "good.okd");
    EXPECT_EQ(after.playbackCommand, PlaybackPlay);
    EXPECT_EQ(after.playing, 1);
    EXPECT_EQ(storage.isPlayback(), true);
    EXPECT_EQ(p.chooser(), D::ChooserNone);
    // The old error the player still shows is not read as the new file's.
    p.refresh();
    EXPECT_TRUE(choosers.requests.size() == 1u && control().playbackCommand == PlaybackPlay);
    publish(StorageStatus::kPlaybackPlaying, 100);
    p.refresh();
    EXPECT_EQ(text(D::StatusText), "10% Complete ");
    EXPECT_EQ(p.playbackState(), D::PlaybackPlaying);

    // Cancelled: nothing more is stored, and the page offers PLAY again.
    p.OnStopPlayback();
    p.OnPlay();
    publish(StorageStatus::kPlaybackError, 0);
    choosers.whileOpen = nullptr;
    const int32_t beforeCancel = storage.changeCount();
    refreshThenChooser(p, true);
    EXPECT_EQ(choosers.requests.size(), 2u);
    EXPECT_EQ(storage.changeCount(), beforeCancel);
    p.refresh();
    EXPECT_TRUE(enabled(D::Play));
}

TEST_F(DiskPageTest, ATransmittingSonarBlocksThePlaybackButtons) {
    D& p = make(4);
    p.refresh();
    EXPECT_TRUE(enabled(D::Play));
    for (int slot = 0; slot < kSonarSlotCount; ++slot) {
        sonar.slot(slot).SonarOn = 1;
        p.refresh();
        for (int id : {D::Play, D::Pause, D::Stop, D::Rewind, D::FastForward})
            EXPECT_FALSE(enabled(id)) << slot << " " << id;
        sonar.slot(slot).SonarOn = 0;
        p.OnStopPlayback();
        EXPECT_EQ(control().playbackCommand, PlaybackStop);
        EXPECT_EQ(control().playing, 0);
        EXPECT_EQ(text(D::StatusText), "Stopped");
        p.refresh();
        EXPECT_TRUE(enabled(D::Play));
    }
}

TEST_F(DiskPageTest, ChoosingSeveralFilesPlaysThemInNameOrder) {
    D& p = make(4);
    choosers.answers.push_back(std::vector<std::string>{"/data/c.okd", "/data/a.okd", "/data/b.okd"});
    p.OnBrowsePlayback();
    const StorageControl c = control();
    EXPECT_EQ(c.playList[0], "a.okd");
    EXPECT_EQ(c.playList[1], "b.okd");
    EXPECT_EQ(c.playList[2], "c.okd");
    EXPECT_EQ(c.playList[3], "");
    EXPECT_EQ(c.playListMode, 1);
    EXPECT_EQ(c.playListCount, 3);
    EXPECT_EQ(c.playListIndex, 0);
    EXPECT_EQ(c.playbackDir, "/data");
    EXPECT_EQ(c.playbackFile, "a.okd");
    EXPECT_EQ(c.playbackCommand, PlaybackPlay);
    EXPECT_EQ(p.playbackState(), D::PlaybackPlaying);
    publish(StorageStatus::kPlaybackPlaying, 250);
    p.refresh();
    EXPECT_EQ(text(D::StatusText), "File 1 of 3, 25% Complete  ");
    EXPECT_EQ(text(D::PlaybackFile), "a.okd");

    // One file: its folder and name.
    choosers.answers.push_back(std::vector<std::string>{"/other/run.okd"});
    p.OnBrowsePlayback();
    EXPECT_EQ(control().playbackDir, "/other");
    EXPECT_EQ(control().playbackFile, "run.okd");
    EXPECT_EQ(control().playListMode, 0);
    EXPECT_EQ(control().playListCount, 1);
    // Cancelled: nothing changes.
    const int32_t count = storage.changeCount();
    p.OnBrowsePlayback();
    EXPECT_EQ(storage.changeCount(), count);
}

TEST_F(DiskPageTest, MoreThanAHundredFilesPlayTheFirstHundredAndTheOperatorIsTold) {
    D& p = make(4);
    std::vector<std::string> paths;
    for (int i = 104; i >= 0; --i) paths.push_back("/data/f" + std::to_string(1000 + i) + ".okd");
    choosers.answers.push_back(paths);
    p.OnBrowsePlayback();
    const StorageControl c = control();
    EXPECT_EQ(c.playListCount, kPlayListCapacity);
    EXPECT_EQ(c.playList[0], "f1000.okd");
    EXPECT_EQ(c.playList[99], "f1099.okd");
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "105 files were chosen: only the first 100 in name order are played.");
}

TEST_F(DiskPageTest, RecordTakesTheOwnFormatOrTheBathymetricKindAndNewFileActsOnlyWhileRecording) {
    D& p = make(4);
    p.OnNewFile();
    EXPECT_EQ(control().newFileRequest, 0) << "not recording";
    p.OnRecord();
    EXPECT_EQ(control().recordCommand, RecordCommandRecord);
    EXPECT_EQ(control().kindActive[KindOkd], 1);
    p.OnNewFile();
    EXPECT_EQ(control().newFileRequest, 1);
    p.OnStopRecord();
    EXPECT_EQ(control().recordCommand, RecordCommandStop);
    EXPECT_EQ(p.recordState(), D::RecordStopped);

    basics.app.bathyFrequency = 2;
    for (int method : {1, 0}) {
        binning.binningMethod = method;
        storage.modifyControl([](StorageControl& c) { c.kindActive = {}; });
        p.OnRecord();
        EXPECT_EQ(control().kindActive[KindBinnedOkd], method != 0 ? 1 : 0);
        EXPECT_EQ(control().kindActive[KindProcessedOkd], method != 0 ? 0 : 1);
        EXPECT_EQ(control().kindActive[KindOkd], 0);
    }
}

TEST_F(DiskPageTest, ARecorderErrorStopsRecordingAndOpensTheNameAndFolderAgain) {
    D& p = make(4);
    p.OnRecord();
    publish(StorageStatus::kPlaybackLive, 0, 0, StorageStatus::kRecording);
    p.refresh();
    EXPECT_EQ(p.recordState(), D::RecordRecording);
    EXPECT_FALSE(enabled(D::Record) || enabled(D::RecordFile) || enabled(D::RecordBrowse));
    EXPECT_TRUE(enabled(D::StopRecord) && enabled(D::NewFile));

    StorageStatus s = storage.getStorageStatus();
    s.recordState = StorageStatus::kRecordError;
    s.statusText = "Path Not Found";
    storage.setStorageStatus(s);
    p.refresh();
    EXPECT_EQ(control().recordCommand, RecordCommandRecord) << "the page stores nothing";
    // The program's heartbeat stops it, no page involved.
    storage.stopRecordingAfterError();
    EXPECT_EQ(control().recordCommand, RecordCommandStop);
    p.refresh();
    EXPECT_EQ(p.recordState(), D::RecordFailed);
    EXPECT_EQ(text(D::RecorderText), "Path Not Found");
    EXPECT_TRUE(enabled(D::RecordFile));
    EXPECT_TRUE(enabled(D::RecordBrowse));
}

TEST_F(DiskPageTest, TheBoxesSplitAtTheLastBackslashAndTheFolderBrowseStopsRecording) {
    D& p = make(4);
    p.enterText(D::RecordFile, "D:\\Survey\\line01");
    p.commitText(D::RecordFile);
    EXPECT_EQ(control().recordDir, "D:\\Survey");
    EXPECT_EQ(control().recordFileName, "line01");
    EXPECT_EQ(text(D::RecordFile), "line01");
    p.enterText(D::RecordFile, "line02");
    p.commitText(D::RecordFile);
    EXPECT_EQ(control().recordDir, "D:\\Survey");
    EXPECT_EQ(control().recordFileName, "line02");

    p.enterText(D::PlaybackFile, "E:\\Runs\\run7.okd");
    p.commitText(D::PlaybackFile);
    EXPECT_EQ(control().playbackDir, "E:\\Runs");
    EXPECT_EQ(control().playbackFile, "run7.okd");
    EXPECT_EQ(control().playList[0], "run7.okd");
    EXPECT_EQ(control().playListCount, 1);

    p.OnRecord();
    choosers.folderAnswer = "/mnt/survey";
    p.OnBrowseRecordFolder();
    EXPECT_EQ(choosers.folders, std::vector<std::string>{"D:\\Survey"});
    EXPECT_EQ(control().recordDir, "/mnt/survey");
    EXPECT_EQ(control().recordFileName, "line02");
    EXPECT_EQ(control().recordCommand, RecordCommandStop);
    // Cancelled, it still stores what it holds, with recording stopped.
    p.OnRecord();
    choosers.folderAnswer.reset();
    p.OnBrowseRecordFolder();
    EXPECT_EQ(control().recordDir, "/mnt/survey");
    EXPECT_EQ(control().recordCommand, RecordCommandStop);
}

TEST_F(DiskPageTest, ThePageIsTheProgramsDiskPageWhileItExists) {
    make(4);
    EXPECT_EQ(link.page(), page.get());
    page.reset();
    EXPECT_EQ(link.page(), nullptr);
}

}  // namespace
}  // namespace qv
