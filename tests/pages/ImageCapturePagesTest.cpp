// The image-capture pages in their window, offscreen, on capture settings and display
// channels of their own: the channels and names per system type, "Image Capture On" mirrored
// into the display channel, the missing-folder path with the chooser, the track length box,
// a new file name while capturing, tool tips, and pictures of the three pages.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "display/store/DisplaySettings.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/ImageCapturePage.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "tests/recording/hardcopy/HardCopyRecords.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using Variant = ImageCapturePage::Variant;
using P = ControlPageId;

// Fixture and tests that drive a real capture page through its widgets and then read back what
// reached the stores. make() builds settings, display store, capture settings and page in that
// order, each on the ones before it. Clicks and typed text go in by control id; results are
// checked in the edited capture settings, in the display channel, or in the status label. A test
// that changes settings behind the page calls loadSettings() before it clicks. A test that needs a
// second system type drops the widget first, because make() replaces the objects the page was
// built on.
class CapturePages : public test::TempDirTest {
protected:
    void make(int systemType, Variant variant, int singleChannel = 2) {
        basics = std::make_unique<test::ProgramBasics>(tmp.file("settings.ini"), systemType);
        basics->general.start();
        store = std::make_unique<DisplaySettings>(basics->app, basics->general);
        capture = std::make_unique<ImageCaptureSettings>(basics->app, *store, basics->general, basics->clock);
        const P id = variant == Variant::Wendrik3 ? P::ImageCaptureWendrik3
                     : variant == Variant::Dual   ? P::ImageCaptureDual
                                                  : P::ImageCaptureSingle;
        ControlPageArgs args;
        args.id = id;
        args.displayChannel = singleChannel;
        auto page = std::make_unique<ImageCapturePage>(args, ControlPageContext{}, variant, singleChannel, SystemType{systemType},
                                                       *capture, *store, [this](const std::string& start) {
                                                           // Kept so a test can check both that the chooser
                                                           // opened and which folder it started from; an empty
                                                           // list proves it never opened.
                                                           chooserOpenedAt.push_back(start);
                                                           return chooserAnswer;
                                                       });
        // The layout has to be read in a statement of its own: the next one moves the page into
        // the widget, and the pointer is empty from then on.
        const ui::FormLayout layout = imageCaptureLayout(*page);
        widget = std::make_unique<ControlBarPageWidget>(std::move(page), layout);
        widget->resize(900, 160);
        widget->show();
    }
    void TearDown() override {
        // The page was built on capture and store, so it goes before capture is stopped. The check
        // on capture covers a test that ended before make() got that far.
        widget.reset();
        if (capture) capture->stop();
    }
    // The cast gives null when the id belongs to another kind of control, and the callers use the
    // result unchecked, so the id must match the helper.
    QCheckBox* check(int id) { return qobject_cast<QCheckBox*>(widget->control(id)); }
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(widget->control(id)); }
    QString status(int id) { return qobject_cast<QLabel*>(widget->control(id))->text(); }
    // Types as an operator would: selecting everything makes the new text replace the old, and
    // Return is what commits it. Without selectAll the keys would be added to the text already in
    // the box.
    void commit(int id, const char* text) {
        edit(id)->setFocus();
        edit(id)->selectAll();
        QTest::keyClicks(edit(id), QString::fromLatin1(text));
        QTest::keyClick(edit(id), Qt::Key_Return);
    }
    void grab(const char* name) {
        widget->grab().save(QString::fromStdString((test::testOutputDir() / name).string()));
    }

    // Declared in the order they depend on each other. Members are destroyed in reverse, so the
    // widget goes first and the basics last.
    std::unique_ptr<test::ProgramBasics> basics;
    std::unique_ptr<DisplaySettings> store;
    std::unique_ptr<ImageCaptureSettings> capture;
    std::unique_ptr<ControlBarPageWidget> widget;
    // The unchecked cast holds because make() puts nothing but an ImageCapturePage into the
    // widget. Valid only while the widget exists.
    ImageCapturePage& page() const { return static_cast<ImageCapturePage&>(widget->page()); }
    std::vector<std::string> chooserOpenedAt;
    // Empty stands for a cancelled dialog, which is the state each test starts in.
    std::optional<std::string> chooserAnswer;
};

TEST_F(CapturePages, ChannelsAndNamesPerSystemType) {
    struct Case {
        int systemType;
        Variant variant;
        int single;
        // Listed in row order, which is not numeric order: for system type 57 channel 0 comes
        // last, after 2, 3, 4 and 5. The flags in shown run parallel to this list.
        std::vector<int> channels;
        std::vector<bool> shown;
        const char* firstName;
    } cases[] = {
        {57, Variant::Wendrik3, 0, {2, 3, 4, 5, 0}, {true, true, true, false, true}, "Low Frequency"},
        {4, Variant::Dual, 0, {2, 3}, {true, true}, "Low frequency"},
        {48, Variant::Dual, 0, {0, 1}, {true, true}, "Sub-Bottom 0"},
        {1, Variant::Single, 2, {2}, {true}, "Image Capture"},
        {5, Variant::Single, 0, {0}, {true}, "Image Capture"},
    };
    for (const Case& c : cases) {
        make(c.systemType, c.variant, c.single);
        const auto& rows = page().rows();
        // Fatal on purpose: the loop below indexes channels and shown by row number, so a
        // different row count must end the test here.
        ASSERT_EQ(rows.size(), c.channels.size()) << c.systemType;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].channel, c.channels[i]) << c.systemType;
            // Presence is expected for the hidden row too: with system type 57 the row of channel
            // 5 is not shown, yet its channel is still marked present.
            EXPECT_EQ(capture->edited(rows[i].channel).Present, 1) << c.systemType;
            // isVisibleTo asks whether the control would show along with the widget, so the answer
            // depends on the page hiding it and not on the state of the window.
            EXPECT_EQ(widget->control(rows[i].ids.check)->isVisibleTo(widget.get()), c.shown[i]) << c.systemType;
        }
        EXPECT_EQ(rows[0].name, c.firstName);
        // Both single-channel cases save under the same name, so the picture left at the end is
        // that of system type 5, the last case.
        const char* picture = c.variant == Variant::Wendrik3 ? "capture_page_wendrik3.png"
                              : c.variant == Variant::Dual   ? (c.systemType == 48 ? "capture_page_dual_sb.png"
                                                                                   : "capture_page_dual.png")
                                                             : "capture_page_single.png";
        grab(picture);
        // The next make() replaces the stores this page was built on, so the page must be gone
        // before the loop comes round.
        widget.reset();
    }
}

TEST_F(CapturePages, CaptureOnMirrorsIntoTheDisplayChannel) {
    make(4, Variant::Dual);
    // An existing folder is set first; with a missing one the click would go to the chooser, which
    // here would answer as cancelled.
    capture->modifyEdited(3, [&](ImageCaptureChannelSettings& s) { s.FileDirecotry = tmp.path().string(); });
    widget->loadSettings();
    // Taken before the click, because the test asks only that the count grows, not by how much. A
    // capture flag changed without a new count would fail here.
    const int32_t before = store->getChannel(3).changeCount;
    // Box 1657 belongs to the second row, channel 3; the first row, channel 2, has 1654 and must
    // not move.
    QTest::mouseClick(check(1657), Qt::LeftButton);
    EXPECT_EQ(store->getChannel(3).captureEnable, 1);
    EXPECT_GT(store->getChannel(3).changeCount, before);
    EXPECT_EQ(capture->edited(3).format.Enabled, 1);
    EXPECT_EQ(store->getChannel(2).captureEnable, 0) << "the other channel stays off";
    EXPECT_TRUE(chooserOpenedAt.empty());
    QTest::mouseClick(check(1657), Qt::LeftButton);
    EXPECT_EQ(store->getChannel(3).captureEnable, 0);
    EXPECT_EQ(capture->edited(3).format.Enabled, 0);
}

TEST_F(CapturePages, MissingFolderOpensTheChooser) {
    make(4, Variant::Dual);
    // A path under the temporary folder that the test never creates, so the page has a folder name
    // but no folder behind it.
    capture->modifyEdited(2, [&](ImageCaptureChannelSettings& s) { s.FileDirecotry = tmp.file("gone"); });
    widget->loadSettings();
    QTest::mouseClick(check(1654), Qt::LeftButton);  // cancelled
    // The chooser starts from the missing folder itself, and exactly one opening is expected for
    // one click.
    EXPECT_EQ(chooserOpenedAt, std::vector<std::string>{tmp.file("gone")});
    EXPECT_EQ(status(1755), "Error: Invalid Folder");
    // The click had already ticked the box, so a cancelled choice must untick it again and leave
    // both stores off.
    EXPECT_FALSE(check(1654)->isChecked());
    EXPECT_EQ(store->getChannel(2).captureEnable, 0);
    EXPECT_EQ(capture->edited(2).format.Enabled, 0);

    chooserAnswer = tmp.path().string();  // a folder that exists
    // The cancelled try left the missing folder in the settings, so this click opens the chooser
    // again. Now it answers, and the same click both stores the folder and switches capture on.
    QTest::mouseClick(check(1654), Qt::LeftButton);
    EXPECT_TRUE(check(1654)->isChecked());
    EXPECT_EQ(capture->edited(2).FileDirecotry, tmp.path().string());
    EXPECT_EQ(store->getChannel(2).captureEnable, 1);
}

// The length is held to 0..100000 and shown back; what was held or refused is said beside the
// box until the next length taken as typed.
TEST_F(CapturePages, TrackLengthIsLimitedAndShownBack) {
    make(1, Variant::Single, 2);
    struct Case {
        const char* typed;
        int stored;
        const char* word;  // none: taken as typed
    } cases[] = {{"250000", 100000, "Outside 0 to 100000: set to 100000"},
                 {"-5", 0, "Outside 0 to 100000: set to 0"},
                 {"1500", 1500, nullptr},
                 {"abc", 1500, ui::FormModel::kNotANumber}};
    // The cases share one page and their order matters. "abc" is refused and must leave the 1500
    // of the case before it, and 1500 must clear the note that "-5" left behind.
    for (const Case& c : cases) {
        commit(1652, c.typed);
        EXPECT_EQ(capture->edited(2).UnitsPerNewFile, c.stored) << c.typed;
        // The box shows what was stored, not what was typed: 250000 reads back as 100000, and
        // "abc" gives way to 1500.
        EXPECT_EQ(edit(1652)->text().toStdString(), std::to_string(c.stored)) << c.typed;
        const std::optional<std::string> note = widget->page().entryNote(1652);
        if (c.word) EXPECT_EQ(note, std::string(c.word)) << c.typed;
        else EXPECT_EQ(note, std::nullopt) << c.typed;
    }
}

TEST_F(CapturePages, NewFileNameWhileCapturingWritesTheFileSoFar) {
    make(5, Variant::Single, 0);
    capture->modifyEdited(0, [&](ImageCaptureChannelSettings& s) {
        s.FileDirecotry = tmp.path().string();
        s.FileName = "first";
    });
    widget->loadSettings();
    // Started only after folder and name are set, so the first file name the recorder forms is
    // already the one waited for below.
    capture->start();
    QTest::mouseClick(check(1651), Qt::LeftButton);
    // The recorder takes up the settings in its own time, so the test waits. The typed name gets
    // "SB.jpg" added, and the name is reported with a backslash, while the file on disk is looked
    // up below with this machine's own path.
    ASSERT_TRUE(test::waitUntil([&] { return capture->getFileName(0) == tmp.path().string() + "\\firstSB.jpg"; }));
    for (uint32_t i = 0; i < 5; ++i) {
        capture->queueLine(test::singleRecord({.samples = 800, .ping = i, .subsystem = 0, .displayChannel = 0}), false);
    }
    // All five lines must be taken before the name changes, otherwise the first file might be
    // closed with fewer lines or none.
    ASSERT_TRUE(test::waitUntil([&] { return capture->recordsTaken() == 5; }));
    commit(1653, "second");
    EXPECT_EQ(capture->edited(0).FileName, "second");
    // No stop is asked for: committing the new name alone must bring the first file to disk. Only
    // then is the second name awaited.
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(tmp.path() / "firstSB.jpg"); }));
    ASSERT_TRUE(test::waitUntil([&] { return capture->getFileName(0) == tmp.path().string() + "\\secondSB.jpg"; }));
    // The display tick shows the new name in the status text.
    ASSERT_TRUE(test::waitUntil([&] {
        // Refreshed inside the wait, since nothing else here drives the display tick and the label
        // would otherwise keep its old text.
        widget->refresh();
        return status(1756).toStdString() == tmp.path().string() + "\\secondSB.jpg";
    }));
}

TEST_F(CapturePages, ToolTips) {
    make(57, Variant::Wendrik3);
    EXPECT_EQ(widget->control(1037)->toolTip(), "Select Folder dialog for Motion Tolerant Image Capture files");
    EXPECT_EQ(widget->control(1658)->toolTip(), "High frequency Along Track Meters of Data per file [0 (Off) - 100000]");
    // An id without a tip gives a text that names the id, so a forgotten tip shows up on screen
    // instead of staying blank.
    EXPECT_EQ(page().toolTip(1755), "missing toolTip: 1755");
    widget.reset();
    make(48, Variant::Dual);
    // With this system type the tips are built on the channel's name: controls of the first row
    // say Sub-Bottom 0, and 1660 in the second row says Sub-Bottom 1.
    EXPECT_EQ(widget->control(1654)->toolTip(), "Sub-Bottom 0 Image Capture Enabled when checked");
    EXPECT_EQ(widget->control(1655)->toolTip(), "Sub-Bottom 0 Along Track Meters of Data per file [0 (Off)- 100000]");
    EXPECT_EQ(widget->control(1660)->toolTip(), "File name for Sub-Bottom 1 Image Capture files");
    widget.reset();
    make(1, Variant::Single, 2);
    EXPECT_EQ(widget->control(1651)->toolTip(), "Image Capture Enabled when checked");
    // Negative codes turn into fixed error texts and the name passed in is dropped; with 0 the
    // name itself is the status.
    EXPECT_EQ(ImageCapturePage::statusText(-100, "x"), "Error: Buffer Error");
    EXPECT_EQ(ImageCapturePage::statusText(-3, "x"), "Error: JPEF Error");
    EXPECT_EQ(ImageCapturePage::statusText(0, "x"), "x");
}

}  // namespace
}  // namespace qv
