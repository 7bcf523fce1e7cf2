/*
 * Runs scripted targets through TargetDispatch into a TargetWorkflow and checks what saving,
 * deleting, closing, reopening, choosing and zooming leave behind. An arriving target becomes the
 * shown one and is stored as a candidate file; a save turns it into a numbered target file, runs
 * the exports and leaves nothing shown. The tests look at the files in a temporary folder, the
 * recorded export calls and the message boxes. The workflow works on the fixture's own settings
 * object, so a test can change settings after SetUp and read the next target number back from it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "targets/model/TargetNaming.h"
#include "targets/workflow/TargetWorkflow.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/TargetFileDecoder.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::glimmark {
namespace {

namespace fs = std::filesystem;
using test::ScriptedTarget;

// Stands in for the window and counts the calls, so the workflow runs without any drawing.
struct Views : TargetViewHost {
    int refreshes = 0, builds = 0, clears = 0, palettes = 0, raises = 0;
    void refreshTargetView() override { ++refreshes; }
    void buildMainView() override { ++builds; }
    void clearViews() override { ++clears; }
    void paletteArrived(const target&) override { ++palettes; }
    void bringToFront() override { ++raises; }
};

// Keeps the order of the calls and whether the target file existed at each.
struct Exports : SaveExports {
    std::vector<std::string> calls;
    std::vector<bool> fileThere;
    // Looks for the file during the call, not afterwards, because the order of writing the file
    // and exporting is what the tests check. The text is copied into the list, so callers may pass
    // a temporary string.
    void note(const char* what, const target& t) {
        calls.push_back(what);
        fileThere.push_back(fileExists(t.filePath()));
    }
    void writeOutsideSystemImage(const target& t) override { note("image", t); }
    void writeOutsideSystemLine(const target& t) override { note("line", t); }
    void writeJpegImage(const target& t, const std::string& name) override { note(("jpeg " + name).c_str(), t); }
    void writeHtmlReport(const target& t, const std::string& name) override { note(("html " + name).c_str(), t); }
    void sendNotice(const target& t) override { note("notice", t); }
    void writeAsciiLog(const target& t) override { note("ascii", t); }
    void writeCsvLog(const target& t) override { note("csv", t); }
};

// Fixture with an own target and candidate folder for each test, and a dispatch that feeds the
// workflow directly.
class Workflow : public test::TempDirTest {
protected:
    void SetUp() override {
        settings.targetPath = tmp.file("targets");
        settings.candidatePath = tmp.file("cand");
        fs::create_directories(settings.targetPath);
        fs::create_directories(settings.candidatePath);
        ini = tmp.file("target.ini");
        workflow = std::make_unique<TargetWorkflow>(settings, ini, exports, views);
        dispatch = std::make_unique<TargetDispatch>(settings, ini, *workflow, nullptr);
        // The service is one instance for the whole process, so boxes recorded by an earlier test
        // are cleared before this one counts its own.
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { platform::MessageBoxService::instance().setRecording(false); }

    // A target arrives through the dispatch and is stored as a candidate.
    void arrive(uint32_t firstPing = 1000) {
        // A small target is enough here: five pings of 50 samples. Its messages are handled in the
        // order built; if a target was shown before, it moves to the recent list.
        ScriptedTarget s;
        s.firstPingNumber = firstPing;
        s.pings = 5;
        s.markedIndex = 2;
        s.samples = 50;
        for (auto& m : test::buildScriptedTarget(s)) dispatch->handle(*m);
    }
    std::string targetFile(const std::string& name) const { return settings.targetPath + "/" + name; }

    // The workflow and the dispatch are declared last and so destroyed first, while the settings,
    // views and exports they were given still exist.
    MainSettings settings;
    std::string ini;
    Views views;
    Exports exports;
    std::unique_ptr<TargetWorkflow> workflow;
    std::unique_ptr<TargetDispatch> dispatch;
};

TEST_F(Workflow, FirstSaveNumbersTheTargetAndDeletesTheCandidate) {
    // The file name is made of the sequence number and the target number, and the offset is the
    // step to the next one: Target-3-5 is followed by Target-3-15, and the next number then stands
    // at 25.
    settings.nextTarget = 5;
    settings.nextTargetOffset = 10;
    settings.sequenceNumber = 3;
    arrive();
    ASSERT_TRUE(workflow->shownTarget());
    EXPECT_EQ(views.raises, 1);
    workflow->setRemarks("first");
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    EXPECT_FALSE(fs::exists(tmp.file("cand/Candidate1.cdt")));
    auto d = test::decodeTargetFile(targetFile("Target-3-5.tgt"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->state, 8u);
    EXPECT_EQ(d->targetNumber, 5);
    EXPECT_EQ(d->remarks, "first");
    EXPECT_EQ(settings.nextTarget, 15);
    // A successful save takes the target off the view, which is why tests that go on with it open
    // its file again.
    EXPECT_EQ(workflow->shownTarget(), nullptr);
    // The file is whole before any export; the notice before the candidate goes, the logs after.
    EXPECT_EQ(exports.calls, (std::vector<std::string>{"jpeg Target-3-5", "html Target-3-5", "notice", "ascii", "csv"}));
    for (bool there : exports.fileThere) EXPECT_TRUE(there);

    arrive(2000);
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    EXPECT_TRUE(fs::exists(targetFile("Target-3-15.tgt")));
    EXPECT_EQ(settings.nextTarget, 25);
    // Loaded afresh from the ini file, so this sees what was written to disk and not just the
    // value in memory.
    MainSettings stored;
    stored.load(ini);
    EXPECT_EQ(stored.nextTarget, 25);  // written after each use
}

// A repeated save adds the count of saves to the name, Target-1-1-1, and writes a new file beside
// the first. The target number stays 1, and the next number stays at the 2 that the first save
// left.
TEST_F(Workflow, SavingASavedTargetAgainKeepsTheFirstFile) {
    arrive();
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    ASSERT_TRUE(workflow->openTargetFile(targetFile("Target-1-1.tgt")));
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    EXPECT_TRUE(fs::exists(targetFile("Target-1-1.tgt")));
    auto d = test::decodeTargetFile(targetFile("Target-1-1-1.tgt"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->resaveCount, 1);
    EXPECT_EQ(d->targetNumber, 1);
    EXPECT_EQ(settings.nextTarget, 2);  // a second save uses no number
}

// The count of saves an opened file carries is the file's: at the end of the type the save is
// refused with its word (no count follows), below 0 it counts as none.
TEST_F(Workflow, AnOpenedFilesCountOfSavesIsBoundedAtTheNextSave) {
    // The next save stores the count plus one. From 2147483646 that just fits an int32_t; from
    // 2147483647 it would overflow. Both negative counts are taken as 0 and give 1.
    struct Row {
        int32_t stored;
        bool saved;
        const char* name;  // the file the save makes
    } rows[] = {
        {2147483647, false, ""},
        {2147483646, true, "Target-1-1-2147483647.tgt"},
        {-7, true, "Target-1-1-1.tgt"},
        {-2147483647 - 1, true, "Target-1-1-1.tgt"},
    };
    arrive();
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    const std::string first = targetFile("Target-1-1.tgt");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // Each row starts from the bytes of the first save, so no row sees the count of the one
        // before. The file size is checked because bytes 20 to 23 are overwritten.
        std::string bytes = test::TempDir::read(first);
        ASSERT_GT(bytes.size(), 24u);
        std::memcpy(bytes.data() + 20, &row.stored, sizeof row.stored);  // the record's resave count
        const std::string opened = tmp.write("targets/opened.tgt", bytes);
        platform::MessageBoxService::instance().clearRecords();
        // The opened file has a name of its own, yet the save makes its name from the numbers in
        // the record.
        ASSERT_TRUE(workflow->openTargetFile(opened));
        const auto result = workflow->onSave();
        const auto boxes = platform::MessageBoxService::instance().records();
        if (!row.saved) {
            EXPECT_EQ(result, TargetWorkflow::SaveResult::Failed);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("saved too often"), std::string::npos) << boxes[0].text;
            EXPECT_NE(workflow->shownTarget(), nullptr) << "the target stays shown";
            // The refused target is still shown, so it is closed before the next row opens its
            // file.
            workflow->onClose();
            continue;
        }
        ASSERT_EQ(result, TargetWorkflow::SaveResult::Saved);
        EXPECT_TRUE(boxes.empty());
        auto d = test::decodeTargetFile(targetFile(row.name));
        ASSERT_TRUE(d);
        EXPECT_GT(d->resaveCount, 0);
        // The last two rows make the same name; without this the last one could pass on the file
        // of the row before.
        fs::remove(targetFile(row.name));
    }
}

// The pixel size of an opened file is the view's only as a finite number above 0.
TEST_F(Workflow, AnOpenedFilesPixelSizeThatIsNoFiniteNumberShowsAtTheUsualOne) {
    arrive();
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    const std::string first = targetFile("Target-1-1.tgt");
    // Of these four only 0.25 is usable. Infinity is above 0 but not finite, NaN fails any
    // comparison, and -0.5 is finite but negative; all three show at 0.1.
    for (const double size : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                              -0.5, 0.25}) {
        SCOPED_TRACE(size);
        std::string bytes = test::TempDir::read(first);
        std::memcpy(bytes.data() + 4 + 96, &size, sizeof size);  // the record's pixel size
        ASSERT_TRUE(workflow->openTargetFile(tmp.write("targets/opened.tgt", bytes)));
        EXPECT_DOUBLE_EQ(workflow->viewPixelSize(), size == 0.25 ? 0.25 : 0.1);
    }
}

// A number whose file already exists is passed over, not overwritten: 1 is taken, so the target
// becomes 2 and the next number 3.
TEST_F(Workflow, ExistingTargetFilesAreSkipped) {
    test::TempDir::read(tmp.write("targets/Target-1-1.tgt", "from an earlier run"));
    arrive();
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    EXPECT_EQ(test::TempDir::read(targetFile("Target-1-1.tgt")), "from an earlier run");
    EXPECT_TRUE(test::decodeTargetFile(targetFile("Target-1-2.tgt")));
    EXPECT_EQ(settings.nextTarget, 3);
}

TEST_F(Workflow, FailedSaveKeepsCandidateTargetAndNumber) {
    // The target path names a plain file, so nothing can be created below it and the write fails
    // on any platform, whatever the user's rights.
    settings.targetPath = tmp.write("not-a-folder", "x");  // every file below it fails
    arrive();
    // Kept to compare the pointer after the save: the very same object must stay shown, with its
    // old state and path.
    const target* shown = workflow->shownTarget();
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Failed);
    EXPECT_EQ(workflow->shownTarget(), shown);
    EXPECT_NE(shown->record.state, StateSaved);
    // The path in the target joins folder and name with a backslash, so the string is compared in
    // that form; the check on disk uses a forward slash.
    EXPECT_EQ(shown->filePath(), tmp.file("cand") + "\\Candidate1.cdt");
    EXPECT_TRUE(fs::exists(tmp.file("cand/Candidate1.cdt")));
    // The number is used up only by a save that worked, so a later try can still take 1. No export
    // may run either, as there is no target file to go with it.
    EXPECT_EQ(settings.nextTarget, 1);
    EXPECT_TRUE(exports.calls.empty());
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Target Not Saved");
}

// With vardon at 1, a file under the flag name holds back the save before anything is written or
// exported. The flag file is empty: its presence is what counts.
TEST_F(Workflow, FlagFileStopsTheWholeSave) {
    settings.vardon = 1;
    settings.nalvoFlagFilename = tmp.write("flag", "");
    arrive();
    EXPECT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::FlagFilePresent);
    EXPECT_TRUE(workflow->shownTarget());
    EXPECT_TRUE(exports.calls.empty());
    EXPECT_TRUE(fs::is_empty(settings.targetPath));
    // Once the flag file is gone the same target, still shown, can be saved. The outside system's
    // image and line now come ahead of the other exports; the first test, which leaves vardon
    // alone, has neither.
    fs::remove(settings.nalvoFlagFilename);
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    EXPECT_EQ(exports.calls.front(), "image");
    EXPECT_EQ(exports.calls[1], "line");
}

// Deleting a saved target takes its picture and report along. Deleting a candidate removes just
// the .cdt file, so a .jpg of the same name stays. Closing removes no file.
TEST_F(Workflow, DeleteRemovesTheFilesOfItsKindCloseNone) {
    arrive();
    ASSERT_EQ(workflow->onSave(), TargetWorkflow::SaveResult::Saved);
    tmp.write("targets/Target-1-1.jpg", "j");
    tmp.write("targets/Target-1-1.htm", "h");
    // The save left nothing shown, so the target must be opened again before it can be deleted.
    ASSERT_TRUE(workflow->openTargetFile(targetFile("Target-1-1.tgt")));
    workflow->onDelete();
    EXPECT_TRUE(fs::is_empty(settings.targetPath));
    EXPECT_EQ(workflow->shownTarget(), nullptr);

    // This is candidate 2 although the file of candidate 1 is gone: numbers are not given out
    // again within a run. The next arrival is therefore candidate 3.
    arrive();
    tmp.write("cand/Candidate2.jpg", "not ours");
    workflow->onDelete();
    EXPECT_FALSE(fs::exists(tmp.file("cand/Candidate2.cdt")));
    EXPECT_TRUE(fs::exists(tmp.file("cand/Candidate2.jpg")));

    arrive();
    workflow->onClose();
    EXPECT_EQ(workflow->shownTarget(), nullptr);
    EXPECT_TRUE(fs::exists(tmp.file("cand/Candidate3.cdt")));
}

TEST_F(Workflow, RecentTargetsStaySortedAndTheLowestMakesRoom) {
    // Seven arrivals fill everything: the seventh is shown and the six before it take the six
    // places of the recent list.
    for (uint32_t k = 0; k < 7; ++k) arrive(1000 * (k + 1));
    // Six earlier arrivals in the recent list, candidates 1..6.
    std::vector<int> numbers;
    for (int i = 0; i < 6; ++i) numbers.push_back(displayNumber(workflow->recentTarget(i)));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    arrive(9000);  // candidate 8 pushes 7 into the list, 1 goes
    numbers.clear();
    for (int i = 0; i < 6; ++i) numbers.push_back(displayNumber(workflow->recentTarget(i)));
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5, 6, 7}));

    // Index 2 of 2, 3, 4, 5, 6, 7 is candidate 4. It changes places with the shown candidate 8,
    // which goes in by its number, at the end, and not into the place that became free.
    ASSERT_TRUE(workflow->chooseRecent(2));  // candidate 4 is shown, 8 goes to the list
    EXPECT_EQ(displayNumber(workflow->shownTarget()), 4);
    numbers.clear();
    for (int i = 0; i < 6; ++i) numbers.push_back(displayNumber(workflow->recentTarget(i)));
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 5, 6, 7, 8}));
    // The places run from 0 to 5, so 6 is refused.
    EXPECT_FALSE(workflow->chooseRecent(6));
}

// The shown target leaves the view even when the new file fails to load. It is not lost: it moves
// to the recent list, where it stands at index 5 because empty places sort first.
TEST_F(Workflow, OpeningAFileThatDoesNotLoadShowsNothing) {
    arrive();
    tmp.write("targets/bad.tgt", "not a target");
    EXPECT_FALSE(workflow->openTargetFile(targetFile("bad.tgt")));
    EXPECT_EQ(workflow->shownTarget(), nullptr);
    EXPECT_EQ(displayNumber(workflow->recentTarget(5)), 1);
    // A candidate opened from a file sorts by the number in its name.
    ASSERT_TRUE(workflow->openTargetFile(tmp.file("cand/Candidate1.cdt")));
    EXPECT_EQ(displayNumber(workflow->shownTarget()), 1);
}

// A step in multiplies the pixel size by about two thirds and is refused once the size is at or
// below 0.005. The last step may therefore pass the limit: from 0.1, seven steps give about
// 0.00585 and the eighth about 0.0039.
TEST_F(Workflow, ZoomStaysWithinItsLimits) {
    arrive();
    EXPECT_DOUBLE_EQ(workflow->viewPixelSize(), 0.1);
    workflow->onZoomIn();
    EXPECT_NEAR(workflow->viewPixelSize(), 0.0666666, 1e-6);
    // Thirty steps are far more than the limit needs, so the size has settled before it is read,
    // and one more step must not change it.
    for (int i = 0; i < 30; ++i) workflow->onZoomIn();
    const double smallest = workflow->viewPixelSize();
    EXPECT_LE(smallest, 0.005);
    EXPECT_GT(smallest, 0.005 * 2 / 3);
    workflow->onZoomIn();
    EXPECT_DOUBLE_EQ(workflow->viewPixelSize(), smallest);
    for (int i = 0; i < 30; ++i) workflow->onZoomOut();
    const double largest = workflow->viewPixelSize();
    EXPECT_GE(largest, 1.0);
    workflow->onZoomOut();
    EXPECT_DOUBLE_EQ(workflow->viewPixelSize(), largest);
    // The zoom belongs to the workflow's view; the pixel size in the record, which is saved with
    // the target, keeps the value it arrived with.
    EXPECT_DOUBLE_EQ(workflow->shownTarget()->record.pixelSize, 0.1);  // zoom leaves the target alone
}

}  // namespace
}  // namespace qv::glimmark
