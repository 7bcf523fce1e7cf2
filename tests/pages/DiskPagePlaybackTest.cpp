// The Disk page's playback box on a real storage object with the player on running buses: a
// path typed into the box is split into folder and name as the chooser's paths are, so that
// what the operator typed is what plays; a file that gives no data opens the chooser while the
// player goes on, and the file chosen plays.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/proppagePlayback.h"
#include "tests/pages/PageFakes.h"
#include "tests/recording/playback/RunningBusesFixture.h"
#include "tests/support/Wait.h"

namespace qv::test {
namespace {

using D = proppagePlayback;

class DiskPagePlaybackTest : public PlaybackOnRunningBusesTest {
protected:
    void SetUp() override {
        PlaybackOnRunningBusesTest::SetUp();
        storage.modifyControl([](StorageControl& c) { c.playbackDir = "D:\\old"; });
        ControlPageArgs args;
        args.id = ControlPageId::Playback;
        args.title = "Disk";
        args.playbackSpeed = 100000;
        page = std::make_unique<D>(args, ControlPageContext{},
                                   PageServices{.app = &app, .sonar = &sonar, .disk = &link, .storage = &storage});
        page->setChoosers(&choosers);
        page->initDialog();
    }
    void TearDown() override {
        page.reset();
        PlaybackOnRunningBusesTest::TearDown();
    }
    void commit(const std::string& text) {
        page->enterText(D::PlaybackFile, text);
        page->commitText(D::PlaybackFile);
    }
    StorageControl control() { return storage.getStorageControl(); }

    // The playback file chooser: while it is open nothing of the storage is held (here: the
    // player's own stop of the failed play is in force); it answers with the next file.
    class Choosers final : public DiskChoosers {
    public:
        explicit Choosers(DiskPagePlaybackTest& test) : test_(test) {}
        bool browseForFolder(std::string&) override { return false; }
        std::optional<std::vector<std::string>> choosePlaybackFiles(const std::string&, const std::string&) override {
            ++opened;
            playerWentOn = waitUntil([&] {
                return test_.storage.getStorageControl().playbackCommand == PlaybackStop && !test_.storage.isPlayback();
            });
            return answer;
        }
        int opened = 0;
        bool playerWentOn = false;
        std::optional<std::vector<std::string>> answer;

    private:
        DiskPagePlaybackTest& test_;
    };

    MemorySonar sonar;
    DiskPageLink link;
    Choosers choosers{*this};
    std::unique_ptr<D> page;
};

TEST_F(DiskPagePlaybackTest, ANativePathTypedIntoTheBoxPlaysThatFile) {
    Bytes source;
    for (int i = 0; i < 50; ++i) append(source, pingBytes(SubsystemSideScan0, static_cast<uint8_t>(i % 2), i, 300));
    writeFile(path("line1.okd"), source);

    commit(path("line1.okd"));
    EXPECT_EQ(control().playbackDir, folder);
    EXPECT_EQ(control().playbackFile, "line1.okd");
    EXPECT_EQ(control().playList[0], "line1.okd");
    EXPECT_EQ(page->find(D::PlaybackFile)->text, "line1.okd");

    page->OnPlay();
    ASSERT_TRUE(waitUntil([&] {
        page->refresh();
        return page->find(D::StatusText)->text == "End of File";
    }, 30'000)) << "'" << page->find(D::StatusText)->text << "'";
    EXPECT_EQ(status().playbackBytesRead, static_cast<int64_t>(source.size()));
}

TEST_F(DiskPagePlaybackTest, AFileThatGivesNoDataOpensTheChooserWhileThePlayerGoesOnAndTheChoicePlays) {
    Bytes source;
    for (int i = 0; i < 20; ++i) append(source, pingBytes(SubsystemSideScan0, 0, i, 300));
    writeFile(path("good.okd"), source);
    choosers.answer = std::vector<std::string>{path("good.okd")};

    commit(path("missing.okd"));
    page->OnPlay();
    ASSERT_TRUE(waitUntil([&] {
        page->refresh();
        // The window opens the chooser as an event of its own, after the refresh.
        if (page->fileErrorChooserDue()) page->openFileErrorChooser(true);
        return choosers.opened > 0;
    }, 30'000)) << "'" << page->find(D::StatusText)->text << "'";
    EXPECT_EQ(choosers.opened, 1);
    EXPECT_TRUE(choosers.playerWentOn) << "the player waited on the open chooser";
    EXPECT_EQ(control().playbackFile, "good.okd");
    ASSERT_TRUE(waitUntil([&] {
        page->refresh();
        return page->find(D::StatusText)->text == "End of File";
    }, 30'000)) << "'" << page->find(D::StatusText)->text << "'";
    EXPECT_EQ(status().playbackBytesRead, static_cast<int64_t>(source.size()));
    EXPECT_EQ(choosers.opened, 1);
}

// A file named elsewhere (the command line) that plays through before the page next refreshes
// is still the one the box shows.
TEST_F(DiskPagePlaybackTest, AFileNamedElsewhereThatPlayedThroughBetweenTwoRefreshesShows) {
    Bytes source;
    for (int i = 0; i < 10; ++i) append(source, pingBytes(SubsystemSideScan0, 0, i, 300));
    writeFile(path("short.okd"), source);
    page->refresh();
    storage.modifyControl([&](StorageControl& c) {
        c.playbackDir = folder;
        c.playbackFile = "short.okd";
        c.playListMode = 0;
        c.playbackSpeed = 100000;
        c.playbackCommand = PlaybackPlay;
    });
    ASSERT_TRUE(waitUntil([&] { return status().playbackState == StorageStatus::kPlaybackEnded; }, 30'000))
        << status().playbackState;
    page->refresh();
    EXPECT_EQ(page->find(D::PlaybackFile)->text, "short.okd");
    EXPECT_EQ(page->playbackFolder(), folder);
}

TEST_F(DiskPagePlaybackTest, TheBoxSplitsAtTheLastSlashOrBackslash) {
    struct Case {
        const char* typed;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"D:\\Survey\\a.okd", "D:\\Survey", "a.okd"},
        {"/run7.okd", "/", "run7.okd"},
        {"b.okd", "/", "b.okd"},  // a bare name keeps the folder in force
        {"E:\\Runs/day2\\c.okd", "E:\\Runs/day2", "c.okd"},
    };
    for (const Case& c : cases) {
        commit(c.typed);
        EXPECT_EQ(control().playbackDir, c.folder) << c.typed;
        EXPECT_EQ(control().playbackFile, c.name) << c.typed;
    }
}

}  // namespace
}  // namespace qv::test
