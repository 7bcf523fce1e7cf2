// Glimmark's tag box, information windows and Configure dialogs through the real window,
// in-process and offscreen, fed by the TargetData stand-in.
#include <gtest/gtest.h>

#include <sys/stat.h>


#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <filesystem>
#include <functional>

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileSection.h"
#include "platform/MessageBoxService.h"
#include "standins/coverage/CoverageStandin.h"
#include "targets/coverage/TargetNotice.h"
#include "targets/ui/CIconCombobox.h"
#include "targets/ui/InformationWindows.h"
#include "targets/ui/SetupDialogs.h"
#include "tests/support/WholeTexts.h"
#include "tests/targets/support/GlimmarkRig.h"
#include "tests/targets/support/TargetFileDecoder.h"
#include "ui/FormModel.h"

namespace qv::glimmark {
namespace {

namespace fs = std::filesystem;
using test::GlimmarkRig;
using test::ScriptedTarget;
using Kind = InformationWindows::Kind;

// Both colours carry a full alpha byte, as QColor::rgb() returns it, so pixels can be compared
// with ==.
constexpr QRgb kGreen = 0xFF00C800;
constexpr QRgb kBlue = 0xFF0000FF;

// Common ground for the tests of this file. Each test builds its own GlimmarkRig, works the real
// window through commands, widgets and dialogs, and reads the results from the settings, the
// information windows or the saved files. The message box service is shared by the whole process,
// so its records are cleared before each test; otherwise boxes from an earlier test would be
// counted.
class GlimmarkInfo : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MessageBoxService::instance().setRecording(true);
        platform::MessageBoxService::instance().clearRecords();
    }
    void TearDown() override { platform::MessageBoxService::instance().setRecording(false); }

    // Gives null for a window that was not opened, and for a closed one once a tick has removed
    // it. Pointers from here should therefore not be kept across a tick that follows a close.
    static InformationWindow* infoWindow(GlimmarkRig& rig, Kind k) {
        return rig.program->informationWindows().window(k);
    }
    // A missing window yields a text that no field shows, so a comparison fails with a readable
    // message instead of a crash.
    static QString value(GlimmarkRig& rig, Kind k, int id) {
        InformationWindow* w = infoWindow(rig, k);
        return w ? w->valueText(id) : QString("<closed>");
    }
    // The window's tick as the timer runs it.
    static void ticks(GlimmarkRig& rig, int n) {
        // Calls the timer's handler directly, so a test gets an exact number of ticks without
        // waiting for real time.
        for (int i = 0; i < n; ++i) rig.window().onTimer();
    }
    // Presses OK, which is found by its object name "1". The result has a meaning only if the
    // dialog ended: after a refused OK it is still visible, so tests that expect a refusal look at
    // isVisible() as well.
    static int clickOk(QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("1"), Qt::LeftButton);
        return d.result();
    }
    // Needs a dialog that has a button named "2". Navigation Overrides has none, so its tests end
    // it in other ways.
    static int clickCancel(QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("2"), Qt::LeftButton);
        return d.result();
    }
};

// ---------------------------------------------------------------------------------------
// Tags

// The program reads its tags from ".\Target Tags\" of the working folder: these tests run in
// their own.
class GlimmarkTags : public GlimmarkInfo {
protected:
    void SetUp() override {
        GlimmarkInfo::SetUp();
        // The working folder belongs to the whole process, so the old one is remembered and put
        // back after the test.
        previous_ = fs::current_path();
        fs::current_path(folder.path());
    }
    void TearDown() override {
        // Leaves the temporary folder before it is destroyed with the fixture, so later tests do
        // not start in a folder that is gone.
        fs::current_path(previous_);
        GlimmarkInfo::TearDown();
    }
    // A 40 x 40 icon: a blue border, its centre 20 x 20 green on the left, black on the right.
    void writeIcon(const std::string& name) {
        // The picture data is always PNG, whatever extension the name has. A test can thus make a
        // readable picture under a name such as plain.bmp.
        QImage icon(40, 40, QImage::Format_RGB32);
        icon.fill(kBlue);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) icon.setPixel(x, y, x < 20 ? kGreen : 0xFF000000);
        fs::create_directories(folder.path() / "Target Tags");
        ASSERT_TRUE(icon.save(QString::fromStdString((folder.path() / "Target Tags" / name).string()), "PNG"));
    }
    // Entry i drawn by the box's delegate into a fresh picture.
    static QImage drawEntry(QComboBox& combo, int i) {
        // The cast relies on the tag box having an IconItemDelegate installed; it is not checked
        // at run time.
        auto& delegate = static_cast<IconItemDelegate&>(*combo.itemDelegate());
        QImage image(200, 30, QImage::Format_RGB32);
        // White counts as neither green, blue nor red, so the counts below see only what the
        // delegate painted.
        image.fill(Qt::white);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.initFrom(&combo);
        option.rect = QRect(0, 0, 200, 30);
        // Enabled but not selected, so the entry's background is the palette's Base colour and not
        // the highlight.
        option.state = QStyle::State_Enabled;
        delegate.paint(&p, option, combo.model()->index(i, 0));
        return image;
    }
    // Counts the pixels that satisfy the given test. Zero shows that a colour is absent from the
    // whole picture, which checking single points could not.
    static int count(const QImage& image, const std::function<bool(QColor)>& is) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += is(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }
    static bool green(QColor c) { return c.rgb() == kGreen; }
    static bool blue(QColor c) { return c.rgb() == kBlue; }
    // Icon pixels are compared exactly, but the cross is accepted in a range of reds, so its
    // precise shade does not matter.
    static bool red(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

    test::TempDir folder;

private:
    fs::path previous_;
};

TEST_F(GlimmarkTags, EntriesShowTheirIconOrTheRedCross) {
    writeIcon("icon.PNG");
    writeIcon("plain.bmp");
    // Each line holds a number, a name with underscores for spaces, and an icon file. The second
    // file exists under the extension .bmp and the third does not exist; both entries are expected
    // to show the cross.
    folder.write("Target Tags/tagIndex.txt", "3 Two_Words icon.PNG\n5 Plain plain.bmp\n8 Gone gone.png\n");
    GlimmarkRig rig("", &folder);
    ASSERT_EQ(rig.start(), 0);
    QComboBox& combo = *rig.window().tagCombo();
    EXPECT_TRUE(combo.isVisible());
    EXPECT_TRUE(rig.window().tagLabel()->isVisible());
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Two Words");
    EXPECT_EQ(combo.currentIndex(), 0);

    const QImage withIcon = drawEntry(combo, 0);
    // The icon's centre starts at (10,10) and is drawn at the entry's top left. Point (5,5) is
    // therefore about (15,15) of the icon, in the green half, and (15,5) is about (25,15), in the
    // black half.
    EXPECT_EQ(withIcon.pixelColor(5, 5).rgb(), kGreen) << "the centre of the icon at the top left";
    EXPECT_EQ(withIcon.pixelColor(15, 5).rgb(), combo.palette().color(QPalette::Base).rgb())
        << "black is transparent";
    // The border is the only blue in the icon, so a single blue pixel would mean that more than
    // the centre was drawn or that the icon was scaled.
    EXPECT_EQ(count(withIcon, blue), 0) << "only the centre 20 x 20 is drawn";
    EXPECT_EQ(count(withIcon, red), 0);
    for (int i : {1, 2}) {
        const QImage cross = drawEntry(combo, i);
        EXPECT_EQ(count(cross, green), 0) << i;
        EXPECT_TRUE(red(cross.pixelColor(8, 8))) << "the cross's centre, entry " << i;
        // This point lies to the right of the cross and shows that the red is a small mark, not a
        // filled entry.
        EXPECT_FALSE(red(cross.pixelColor(20, 8))) << i;
    }
    // The closed box draws its current entry the same way.
    EXPECT_GT(count(combo.grab().toImage(), green), 0);
    // Changing the entry must replace the green icon with the cross, which shows that the closed
    // box paints its current entry and not the first.
    combo.setCurrentIndex(2);
    EXPECT_EQ(count(combo.grab().toImage(), green), 0);
    EXPECT_GT(count(combo.grab().toImage(), red), 0);
}

// The closed box draws its entry's name after the icon's indent, word-wrapped into its field:
// the box was as wide as a plain list of the names, and "Wreck debris" broke over two lines.
TEST_F(GlimmarkTags, TheLongestNameShowsOnOneLineInTheClosedBox) {
    writeIcon("icon.png");
    folder.write("Target Tags/tagIndex.txt", "3 Rock icon.png\n5 Wreck_debris icon.png\n");
    GlimmarkRig rig("", &folder);
    ASSERT_EQ(rig.start(), 0);
    QComboBox& combo = *rig.window().tagCombo();
    ASSERT_EQ(combo.count(), 2);
    ASSERT_EQ(combo.itemText(1), "Wreck debris");
    combo.setCurrentIndex(1);
    // The box has its final width only after the layouts have settled; measured earlier, the field
    // could have another size.
    test::settleLayouts();
    QStyleOptionComboBox box;
    box.initFrom(&combo);
    // Asks the style for the text field inside the box, because frame and arrow take part of the
    // width.
    const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, &combo);
    // With word wrap the bounding rectangle grows downwards when the text does not fit the width
    // left after the icon's indent. A height of exactly one font line therefore means that the
    // name was not broken.
    const QRect name = combo.fontMetrics().boundingRect(field.adjusted(IconItemDelegate::kTextIndent, 0, 0, 0),
                                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, "Wreck debris");
    EXPECT_EQ(name.height(), combo.fontMetrics().height()) << "one line in a field " << field.width() << " wide";
    EXPECT_GE(combo.width(), CIconCombobox::kLeastWidth);
}

// Tag files made FIFOs would hold the window in open() until a writer came (an index before
// the window shows, an icon at every paint): each is taken as missing.
TEST_F(GlimmarkTags, TagFilesThatAreFifosAreTakenAsMissing) {
    const fs::path tags = folder.path() / "Target Tags";
    fs::create_directories(tags);
    // Opening a FIFO for reading blocks until some process opens it for writing, and none does
    // here. If the program opened it plainly, start() would not return.
    ASSERT_EQ(::mkfifo((tags / "tagIndex.txt").c_str(), 0644), 0);
    {
        // The inner scope ends this program before the index file is replaced and the second one
        // starts.
        GlimmarkRig rig("", &folder);
        ASSERT_EQ(rig.start(), 0);
        EXPECT_TRUE(rig.window().tagCombo()->isHidden()) << "as without the tag file";
    }
    // The FIFO has to go first: writing the new index through it would block in the same way, as
    // nobody reads from it.
    fs::remove(tags / "tagIndex.txt");
    folder.write("Target Tags/tagIndex.txt", "3 Fifo fifo.png\n");
    ASSERT_EQ(::mkfifo((tags / "fifo.png").c_str(), 0644), 0);
    GlimmarkRig rig("", &folder);
    ASSERT_EQ(rig.start(), 0);
    QComboBox& combo = *rig.window().tagCombo();
    ASSERT_EQ(combo.count(), 1);
    // The index is an ordinary file this time, so the box has its entry and only the icon is
    // missing.
    EXPECT_TRUE(red(drawEntry(combo, 0).pixelColor(8, 8))) << "the red cross of an icon that does not load";
    EXPECT_GT(count(combo.grab().toImage(), red), 0);
}

TEST_F(GlimmarkTags, StoredIndexIsTheEntryPosition) {
    writeIcon("icon.png");
    // The numbers 30 and 40 differ from the positions 0 and 1, so the checks below can tell which
    // of the two is stored.
    folder.write("Target Tags/tagIndex.txt", "30 First icon.png\n40 Second icon.png\n\n");
    GlimmarkRig rig("", &folder);
    ASSERT_EQ(rig.start(), 0);
    ASSERT_EQ(rig.window().tagCombo()->count(), 2) << "the empty last line adds no entry";
    ASSERT_TRUE(rig.waitFor([&] { return rig.program->coverage().listeningPort() != 0; }));
    standin::CoverageStandinOptions o;
    o.port = rig.program->coverage().listeningPort();
    o.holdPresence = false;
    o.keepAliveIntervalMs = 0;
    standin::CoverageStandin client(o);
    // The client connects before the save, so that it is there when the notice goes out.
    ASSERT_TRUE(client.start());

    ASSERT_TRUE(rig.arrive());
    // The choice is made after the target has arrived, because it is the shown target that takes
    // the tag.
    rig.window().tagCombo()->setCurrentIndex(1);
    EXPECT_EQ(rig.workflow().shownTarget()->tag.tagIndex, 1);
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    auto saved = test::decodeTargetFile(rig.targetFile("Target-1-1.tgt"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tagIndex, 1);
    // -1 stands for no notice yet, since 0 is a valid tag position.
    int noticeTag = -1;
    ASSERT_TRUE(rig.waitFor([&] {
        // The length is checked before the tag byte is read, so a notice with a short body is
        // passed over and the wait goes on.
        for (const auto& m : client.received())
            if (m.header.type == TargetNoticeMessage && m.body.size() > notice_offset::kTagIndex)
                noticeTag = m.body[notice_offset::kTagIndex];
        return noticeTag >= 0;
    }));
    EXPECT_EQ(noticeTag, 1);
    client.stop();
}

// A target keeps its tag's position in one byte: of a longer file the box offers the first
// 256 entries, and the last of them is saved as itself.
TEST_F(GlimmarkTags, OnlyTheEntriesATargetCanStoreAreOffered) {
    std::string lines;
    // The numbers start at 1000, so none of them can be taken for a position between 0 and 299.
    // The icons are not created, as this test does not look at them.
    for (int i = 0; i < 300; ++i) lines += std::to_string(1000 + i) + " Tag_" + std::to_string(i) + " icon.png\n";
    folder.write("Target Tags/tagIndex.txt", lines);
    GlimmarkRig rig("", &folder);
    ASSERT_EQ(rig.start(), 0);
    QComboBox& combo = *rig.window().tagCombo();
    // Positions 0 to 255 fit in one byte. Position 256 would wrap to 0 and be saved as the first
    // tag.
    ASSERT_EQ(combo.count(), 256);
    EXPECT_EQ(combo.itemText(255), "Tag 255");

    ASSERT_TRUE(rig.arrive());
    combo.setCurrentIndex(255);
    EXPECT_EQ(rig.workflow().shownTarget()->tag.tagIndex, 255);
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    auto saved = test::decodeTargetFile(rig.targetFile("Target-1-1.tgt"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tagIndex, 255);
}

TEST_F(GlimmarkTags, WithoutTheTagFileTheBoxStaysHiddenAndTargetsKeepTagZero) {
    GlimmarkRig rig("", &folder);
    ASSERT_EQ(rig.start(), 0);
    EXPECT_TRUE(rig.window().tagCombo()->isHidden());
    EXPECT_TRUE(rig.window().tagLabel()->isHidden());
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    // Tag 0 is also the position of a first entry, so a file saved without a tag list reads the
    // same as one saved with the first tag chosen.
    auto saved = test::decodeTargetFile(rig.targetFile("Target-1-1.tgt"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tagIndex, 0);
}

// ---------------------------------------------------------------------------------------
// Information windows

ScriptedTarget navigated() {
    // A target whose raw values are easy to recognise in the windows. The heading 12345 is in
    // hundredths and shows as 123.45, while the course 97 is in whole degrees and shows as 97.00.
    // With these coordinate units, 400'000'000 shows as 400000.00, so the value is in thousandths.
    ScriptedTarget s;
    s.channel = 0;  // port
    s.heading = 12345;
    s.course = 97;
    s.coordinateUnits = 1;
    s.longitudeOrX = 400'000'000;
    s.latitudeOrY = 500'000'000;
    s.altitude = 6'000;
    return s;
}

TEST_F(GlimmarkInfo, FirstViewOpensTwoWindowsThatFollowTheShownTarget) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    // The first two windows open by themselves some time after the start, so the test waits for
    // one before it looks at the other.
    ASSERT_TRUE(rig.waitFor([&] { return infoWindow(rig, Kind::TargetInformation) != nullptr; }));
    ASSERT_NE(infoWindow(rig, Kind::Measurements), nullptr);
    EXPECT_EQ(infoWindow(rig, Kind::NavigationOffsets), nullptr);
    // Before a target arrives, the information fields read NA, while the measurement starts at a
    // plain 0.0 without a unit.
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1024), "NA");
    EXPECT_EQ(value(rig, Kind::Measurements, 1067), "0.0");

    ASSERT_TRUE(rig.arrive(navigated()));
    // The windows take over the target's values at a tick, not at the moment it arrives.
    ticks(rig, 1);
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1014), "  123.45");
    // Channel 0 is the port side, which the field marks with a trailing P.
    EXPECT_TRUE(value(rig, Kind::TargetInformation, 1009).endsWith(" P"));
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1024), "    1012");
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1011), "400000.00");
    EXPECT_EQ(value(rig, Kind::Measurements, 1067), "    0.00 Meters");

    // Unchanged values are not formatted again.
    const int before = infoWindow(rig, Kind::TargetInformation)->texts().updates();
    ticks(rig, 5);
    EXPECT_EQ(infoWindow(rig, Kind::TargetInformation)->texts().updates(), before);

    // Once the target is closed, the fields must return to NA and not keep the last target's
    // values.
    ASSERT_TRUE(rig.window().triggerCommand(CmdClose));
    ticks(rig, 1);
    for (int id : {1022, 1008, 1009, 1014, 1024}) EXPECT_EQ(value(rig, Kind::TargetInformation, id), "NA") << id;

    // A sub-bottom target in all three windows.
    ASSERT_TRUE(rig.window().triggerCommand(CmdNavigationOffsets));
    // The same navigation values are used, so differences in the windows come from the target
    // being sub-bottom. Fields that do not apply to it read NA.
    ScriptedTarget sub = navigated();
    sub.subBottom = true;
    sub.systemType = 5;
    ASSERT_TRUE(rig.arrive(sub));
    ticks(rig, 1);
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1009), "NA");
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1103), "Sub-Bottom");
    EXPECT_EQ(value(rig, Kind::Measurements, 1075), "NA");
    EXPECT_EQ(value(rig, Kind::NavigationOffsets, 1027), "NA");
    EXPECT_EQ(value(rig, Kind::NavigationOffsets, 1026), "   12.00");
}

TEST_F(GlimmarkInfo, ClosedWindowGoesAtTheNextTickAndTheViewMenuOpensItAgain) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.waitFor([&] { return infoWindow(rig, Kind::Measurements) != nullptr; }));
    // Closing counts at once for isOpen(), but the window object stays until the next tick removes
    // it. Only after that tick does window() return null.
    infoWindow(rig, Kind::Measurements)->close();
    EXPECT_FALSE(rig.program->informationWindows().isOpen(Kind::Measurements));
    ticks(rig, 1);
    EXPECT_EQ(infoWindow(rig, Kind::Measurements), nullptr);
    // The menu command must be usable again after the close, and triggering it must build and show
    // a new window.
    ASSERT_TRUE(rig.window().menuAction(CmdMeasurements)->isEnabled());
    rig.window().menuAction(CmdMeasurements)->trigger();
    ASSERT_NE(infoWindow(rig, Kind::Measurements), nullptr);
    EXPECT_TRUE(infoWindow(rig, Kind::Measurements)->isVisible());
    // Escape closes it as well.
    QTest::keyClick(infoWindow(rig, Kind::Measurements), Qt::Key_Escape);
    EXPECT_FALSE(rig.program->informationWindows().isOpen(Kind::Measurements));
}

TEST_F(GlimmarkInfo, DockedWindowsFollowTheMainWindowUntilMovedByHand) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    // The windows are opened by command here, so the test does not depend on which of them open by
    // themselves.
    ASSERT_TRUE(rig.window().triggerCommand(CmdTargetInformation));
    ASSERT_TRUE(rig.window().triggerCommand(CmdMeasurements));
    ASSERT_TRUE(rig.window().triggerCommand(CmdNavigationOffsets));
    ASSERT_TRUE(rig.arrive(navigated()));
    ticks(rig, 1);
    InformationWindows& windows = rig.program->informationWindows();
    QWidget& client = *rig.window().centralWidget();
    // Left plus width is the first column beyond the window. QRect::right() would be one less:
    // left 10 and width 5 give 15 here, but 14 there.
    auto rightEdge = [](QWidget* w) { return w->frameGeometry().left() + w->frameGeometry().width(); };
    // Worked out anew at each call, so the checks after a resize or a move use the main window's
    // current place.
    auto clientRight = [&] { return client.mapToGlobal(QPoint(0, 0)).x() + client.width(); };
    InformationWindow* ti = infoWindow(rig, Kind::TargetInformation);
    InformationWindow* m = infoWindow(rig, Kind::Measurements);
    InformationWindow* no = infoWindow(rig, Kind::NavigationOffsets);
    ASSERT_TRUE(ti && m && no);
    // All three share one right edge, one pixel beyond the client area.
    for (InformationWindow* w : {ti, m, no}) EXPECT_EQ(rightEdge(w), clientRight() + 1) << w->windowTitle().toStdString();
    EXPECT_EQ(ti->frameGeometry().top(), client.mapToGlobal(QPoint(0, 0)).y() + InformationWindows::kTopMargin);
    // Measurements sits directly under Target Information, with a gap of one pixel.
    EXPECT_EQ(m->frameGeometry().top(), ti->frameGeometry().top() + ti->frameGeometry().height() + 1);
    // Navigation Offsets is placed from below: its frame ends at the bottom of the client area.
    EXPECT_EQ(no->frameGeometry().top() + no->frameGeometry().height(),
              client.mapToGlobal(QPoint(0, client.height())).y());

    // The Save and Delete buttons stay clear of the docked windows.
    for (const char* button : {"1000", "1001"}) {
        auto* b = rig.window().findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr);
        // Compares each button's right edge with the left edge of the lowest window, both in
        // screen coordinates.
        EXPECT_LT(b->mapToGlobal(QPoint(b->width(), 0)).x(), no->frameGeometry().left()) << button;
    }

    // A picture of the main window with the three windows docked, for review.
    {
        QImage shot = rig.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        // The information windows are windows of their own and are not part of the main window's
        // grab, so each is painted in at its offset from the main window.
        for (InformationWindow* w : {ti, m, no})
            p.drawPixmap(w->geometry().topLeft() - rig.window().geometry().topLeft(), w->grab());
        p.end();
        EXPECT_TRUE(shot.save(QString::fromStdString((test::testOutputDir() / "glimmark-information-windows.png").string())));
    }

    // The main window grows: the docked windows keep to its right edge.
    rig.window().resize(rig.window().width() + 100, rig.window().height());
    // The docked windows follow through events, so their positions are waited for and not checked
    // directly after the resize.
    ASSERT_TRUE(rig.waitFor([&] { return rightEdge(ti) == clientRight() + 1 && rightEdge(no) == clientRight() + 1; }));
    // It moves: they move along.
    const QPoint tiBefore = ti->pos();
    rig.window().move(rig.window().pos() + QPoint(30, 20));
    ASSERT_TRUE(rig.waitFor([&] { return ti->pos() == tiBefore + QPoint(30, 20); }));
    // Following the main window also moves this window, and that move must not be taken for the
    // operator's.
    EXPECT_TRUE(windows.isDocked(Kind::TargetInformation));

    // The operator moves Target Information: it stays where it was put.
    const QPoint byHand = ti->pos() + QPoint(-40, 60);
    // A direct move() does not go through the owner, so it stands for the operator dragging the
    // window.
    ti->move(byHand);
    ASSERT_TRUE(rig.waitFor([&] { return !windows.isDocked(Kind::TargetInformation); }));
    // Undocking is kept for each window separately.
    EXPECT_TRUE(windows.isDocked(Kind::Measurements));
    const int mRight = rightEdge(m);
    // Shrinking by 60 must carry Measurements 60 to the left, while Target Information stays
    // exactly where it was put. Waiting for the first makes sure the resize has been handled
    // before the second is checked.
    rig.window().resize(rig.window().width() - 60, rig.window().height());
    ASSERT_TRUE(rig.waitFor([&] { return rightEdge(m) == mRight - 60; }));
    EXPECT_EQ(ti->pos(), byHand);

    // Minimising hides all three; restoring shows them again.
    rig.window().showMinimized();
    ASSERT_TRUE(rig.waitFor([&] { return !ti->isVisible() && !m->isVisible() && !no->isVisible(); }));
    rig.window().showNormal();
    ASSERT_TRUE(rig.waitFor([&] { return ti->isVisible() && m->isVisible() && no->isVisible(); }));
}

// A window manager moves a window as it frames it: it puts the frame's border and title bar
// where the window was asked to go and the window a little further in, before the frame is
// known to the window or as it arrives. Such a move keeps the window docked (it used to undock
// it, so it no longer followed the main window); a move of the framed window that its owner
// did not ask for is the operator's and undocks it.
TEST_F(GlimmarkInfo, AWindowManagersMoveWhileFramingKeepsTheWindowDocked) {
    // The two rows make the same move before and after the window has its frame. Only the move of
    // the framed window may count as the operator's.
    const struct {
        bool framed;
        bool byOperator;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        targetInfoDisplay window(nullptr);
        int undocked = 0;
        window.onMovedByOperator = [&] { ++undocked; };
        if (c.framed) {
            window.show();
            // The outer and inner rectangles differ once the frame is known, and that is the state
            // this row needs.
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }));
        }
        const QPoint docked(300, 200);
        // A move made by the owner must not be reported, which the zero below confirms before the
        // actual case begins.
        window.moveByOwner(docked);
        QApplication::processEvents();
        ASSERT_EQ(undocked, 0);
        const QPoint before = window.pos();
        // The offset of 1 and 22 is what a thin border and a title bar would add to the place
        // asked for.
        window.move(docked + QPoint(1, 22));
        QMoveEvent moved(window.geometry().topLeft(), before);
        // Qt holds back the move event of a widget that is not shown, so it is sent by hand. A
        // shown window may get it twice, and for that reason the check is for more than zero and
        // not for exactly one.
        QApplication::sendEvent(&window, &moved);
        QApplication::processEvents();
        EXPECT_EQ(undocked > 0, c.byOperator) << (c.framed ? "framed" : "not framed yet");
    }
}

// ---------------------------------------------------------------------------------------
// Set-up dialogs

TEST_F(GlimmarkInfo, TargetSettingsReadDecimalNumbersAndRefuseOverlongTexts) {
    GlimmarkRig rig("NextTarget=4\nNextCandidate=3\nSequenceNumber=2\nNextTargetOffset=1\n");
    ASSERT_EQ(rig.start(), 0);
    MainSettings& s = rig.program->settings();
    const std::string folder = rig.tmp.file("elsewhere");
    // The function given to answer() plays the operator: it runs while the triggered command has
    // its dialog open, and its return value becomes the dialog's result.
    rig.runner.answer([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("1027")->text(), "4");
        // Leading digits count and the rest is dropped, so "12x" gives 12. A leading zero does not
        // mean octal: "010" gives 10 and not 8, and "09" gives 9.
        d.findChild<QLineEdit*>("1027")->setText("12x");
        d.findChild<QLineEdit*>("1028")->setText("010");
        d.findChild<QLineEdit*>("1032")->setText("09");
        d.findChild<QLineEdit*>("1026")->setText("-5");
        d.findChild<QLineEdit*>("1030")->setText(QString::fromStdString(folder));
        return clickOk(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdTargetSettings));
    ASSERT_EQ(rig.runner.titles().back(), "Configure Quorvane Glimmark");
    EXPECT_EQ(s.nextTarget, 12);
    EXPECT_EQ(s.nextCandidate, 10);
    EXPECT_EQ(s.sequenceNumber, 9);
    EXPECT_EQ(s.nextTargetOffset, -5);
    EXPECT_EQ(s.targetPath, folder);

    // Text without leading digits keeps the value: OK is refused with a word beside the box,
    // in the dialog, which stays open; a number there then goes in. "1e3" is read whole.
    std::vector<QString> words;
    rig.runner.answer([&](QDialog& d) {
        auto* next = d.findChild<QLineEdit*>("1027");
        // The word under the box, in the dialog.
        auto word = [&]() -> QString {
            const auto* note = d.findChild<QLabel*>("note1027");
            if (!note || !note->isVisible()) return QStringLiteral("(none)");
            const QRect box(next->mapTo(&d, QPoint(0, 0)), next->size());
            const QRect at(note->mapTo(&d, QPoint(0, 0)), note->size());
            // The note counts as under the box if its top is at or below the box's last row and
            // less than one box height away. For a box from row 100 to 123, the top may lie
            // between 123 and 146.
            return at.top() >= box.bottom() && at.top() - box.bottom() < box.height() ? note->text()
                                                                                      : QStringLiteral("(not under it)");
        };
        next->setText("next");
        // The result is ignored, as this OK is expected to be refused. The lines after it depend
        // on the dialog still being open.
        clickOk(d);
        words.push_back(d.isVisible() ? word() : QStringLiteral("(closed)"));
        EXPECT_EQ(s.nextTarget, 12) << "kept";
        // The box shows the value kept, not the text refused.
        EXPECT_EQ(next->text(), QStringLiteral("12"));
        // Read up to the first letter this would give 1, so the 1000 below shows that the exponent
        // was taken in.
        next->setText("1e3");
        return clickOk(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdTargetSettings));
    EXPECT_EQ(words, std::vector<QString>{QString::fromUtf8(ui::FormModel::kNotANumber)});
    EXPECT_EQ(s.nextTarget, 1000);
    // Puts the value back to 12, which the checks further down expect.
    rig.runner.answer([&](QDialog& d) {
        d.findChild<QLineEdit*>("1027")->setText("12");
        return clickOk(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdTargetSettings));
    EXPECT_EQ(s.nextTarget, 12);

    // An over-long text is refused, the dialog stays open; Cancel then changes nothing.
    bool stayedOpen = false;
    rig.runner.answer([&](QDialog& d) {
        // A valid change is made next to the over-long one, to show that a refused OK takes over
        // none of the fields and not merely leaves out the bad one.
        d.findChild<QLineEdit*>("1027")->setText("77");
        // 251 characters is one more than the box allows.
        d.findChild<QLineEdit*>("1031")->setText(QString(251, 'c'));
        clickOk(d);
        stayedOpen = d.isVisible();
        return clickCancel(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdTargetSettings));
    EXPECT_TRUE(stayedOpen);
    const auto boxes = platform::MessageBoxService::instance().records();
    // Exactly one box: the refused word "next" earlier was answered inside the dialog and raised
    // none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Enter no more than 250 characters.");
    EXPECT_EQ(s.nextTarget, 12);
    EXPECT_EQ(s.candidatePath, rig.tmp.file("cand"));

    // The values are in [Main] once the program ended.
    rig.program->shutdown();
    settings::ProfileSection main("Main", rig.tmp.file("target.ini"));
    EXPECT_EQ(main.readInt("NextTarget", 0), 12);
    EXPECT_EQ(main.readInt("NextTargetOffset", 0), -5);
    EXPECT_EQ(main.readString("targetPath", ""), folder);
}

// A folder path of 250 characters or fewer that takes more than the 511 bytes a setting holds
// (characters outside ASCII) is refused as an over-long text is; up to 511 bytes it is taken
// whole, never cut inside a character.
TEST_F(GlimmarkInfo, TargetSettingsTakeAPathWholeOrRefuseIt) {
    GlimmarkRig rig("");
    ASSERT_EQ(rig.start(), 0);
    MainSettings& s = rig.program->settings();
    std::string euros;
    // The byte limit and the character limit are tested apart: 170 signs of three bytes are 510
    // bytes, one more letter makes 511, and a two-byte letter instead makes 512. All rows stay
    // within 250 characters, so only the byte length can refuse them.
    for (int i = 0; i < 170; ++i) euros += "\u20ac";  // three bytes each: 510
    std::string manyEuros;
    for (int i = 0; i < 250; ++i) manyEuros += "\u20ac";
    const struct Row {
        std::string path;
        bool taken;
    } rows[] = {
        {euros, true},
        {euros + "a", true},
        {euros + "\u00e9", false},  // 171 characters, 512 bytes
        {manyEuros, false},         // 250 characters, 750 bytes
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.size());
        // Cleared for each row, so the box counted below belongs to this row.
        platform::MessageBoxService::instance().clearRecords();
        // Read anew in each row, because the rows that are taken change the path.
        const std::string before = s.candidatePath;
        bool stayedOpen = false;
        rig.runner.answer([&](QDialog& d) {
            d.findChild<QLineEdit*>("1031")->setText(QString::fromStdString(row.path));
            const int result = clickOk(d);
            stayedOpen = d.isVisible();
            // A refused dialog is still open and has to be cancelled, or the command that opened
            // it would not come to an end.
            return stayedOpen ? clickCancel(d) : result;
        });
        ASSERT_TRUE(rig.window().triggerCommand(CmdTargetSettings));
        const auto boxes = platform::MessageBoxService::instance().records();
        if (row.taken) {
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(s.candidatePath, row.path);
        } else {
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(boxes.size(), 1u);
            // The message must name the byte limit, to tell this refusal from the one about 250
            // characters.
            EXPECT_NE(boxes[0].text.find("511"), std::string::npos) << boxes[0].text;
            EXPECT_EQ(s.candidatePath, before);
        }
    }
}

TEST_F(GlimmarkInfo, CancelledLogConfigurationStillStartsBothLogsWithAHeader) {
    GlimmarkRig rig("LogHeaders=1\nLogRemarks=0\n");
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    const std::string ascii = rig.tmp.file("TargetLog.txt.txt");
    const std::string csv = rig.tmp.file("TargetLog.txt.csv");
    // Counts the header lines by a column title that appears once in each. The search goes on one
    // character after the last hit, so it always advances.
    auto headers = [](const std::string& log) {
        const std::string text = test::TempDir::read(log);
        int n = 0;
        for (size_t at = text.find("Tgt ID"); at != std::string::npos; at = text.find("Tgt ID", at + 1)) ++n;
        return n;
    };
    // A new log starts with a header line; the next line of a log goes on without one.
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    // Two saves, one header: the second line was added to a log already begun.
    ASSERT_EQ(headers(ascii), 1);
    ASSERT_EQ(headers(csv), 1);

    rig.runner.answer([&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QCheckBox*>("1092")->isChecked());
        // The box is changed before Cancel, so the check of logRemarks shows that the change was
        // dropped.
        d.findChild<QCheckBox*>("1089")->setChecked(true);
        return clickCancel(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdAsciiLogging));
    EXPECT_EQ(rig.runner.titles().back(), "Log File Confguration");
    EXPECT_EQ(rig.program->settings().logRemarks, 0);
    ASSERT_TRUE(rig.arrive());
    ASSERT_TRUE(rig.window().triggerCommand(CmdSave));
    // The old text stays in the file and a second header follows it, so the count goes from 1 to
    // 2. Opening the dialog thus starts the logs afresh even when it is cancelled.
    EXPECT_EQ(headers(ascii), 2);
    EXPECT_EQ(headers(csv), 2);

    // OK takes the boxes.
    rig.runner.answer([&](QDialog& d) {
        d.findChild<QCheckBox*>("1089")->setChecked(true);
        d.findChild<QCheckBox*>("1092")->setChecked(false);
        return clickOk(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdAsciiLogging));
    EXPECT_EQ(rig.program->settings().logRemarks, 1);
    EXPECT_EQ(rig.program->settings().logHeaders, 0);
    rig.program->shutdown();
    settings::ProfileSection main("Main", rig.tmp.file("target.ini"));
    // Each default is the opposite of the value expected, so a key missing from the file makes the
    // check fail.
    EXPECT_EQ(main.readInt("LogRemarks", 0), 1);
    EXPECT_EQ(main.readInt("LogHeaders", 1), 0);
}

// Escape and the close box end each set-up dialog as its Cancel does: what was changed in it
// is not taken.
TEST_F(GlimmarkInfo, SetUpDialogsEndByEscapeAndTheCloseBoxAsByCancel) {
    // Each row pairs a dialog's command with one change to make in it and the setting which that
    // change would alter if it were taken.
    const struct {
        const char* name;
        int command;
        std::function<void(QDialog&)> change;
        std::function<int(const MainSettings&)> value;
    } dialogs[] = {
        {"Target Settings", CmdTargetSettings, [](QDialog& d) { d.findChild<QLineEdit*>("1027")->setText("77"); },
         [](const MainSettings& s) { return s.nextTarget; }},
        {"Log File Configuration", CmdAsciiLogging,
         [](QDialog& d) { d.findChild<QCheckBox*>("1089")->setChecked(true); },
         [](const MainSettings& s) { return s.logRemarks; }},
        {"Navigation Overrides", CmdNavigationOverrides,
         [](QDialog& d) { d.findChild<QCheckBox*>("1080")->setChecked(true); },
         [](const MainSettings& s) { return s.headingSource; }},
    };
    // Two ways to end a dialog without a button. Combined with the three dialogs above they give
    // six runs.
    const struct {
        const char* name;
        std::function<void(QDialog&)> end;
    } endings[] = {
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    // The starting values differ from what the changes would set: 4 against 77, and 0 against a
    // ticked box. A change taken by mistake therefore cannot go unnoticed.
    GlimmarkRig rig("NextTarget=4\nLogRemarks=0\nHeadingSource=0\n");
    ASSERT_EQ(rig.start(), 0);
    for (const auto& dialog : dialogs) {
        for (const auto& ending : endings) {
            SCOPED_TRACE(std::string(dialog.name) + ", " + ending.name);
            const int before = dialog.value(rig.program->settings());
            bool ended = false;
            rig.runner.answer([&](QDialog& d) {
                dialog.change(d);
                ending.end(d);
                // Noted while the dialog object still exists. If the ending had no effect, this
                // stays false and the check below fails.
                ended = !d.isVisible();
                return d.result();
            });
            ASSERT_TRUE(rig.window().triggerCommand(dialog.command));
            EXPECT_TRUE(ended);
            EXPECT_EQ(dialog.value(rig.program->settings()), before);
        }
    }
}

TEST_F(GlimmarkInfo, CourseAsHeadingReachesTheWindowsAndTheGeometry) {
    GlimmarkRig rig;
    ASSERT_EQ(rig.start(), 0);
    ASSERT_TRUE(rig.arrive(navigated()));
    ticks(rig, 1);
    ASSERT_EQ(value(rig, Kind::TargetInformation, 1014), "  123.45");
    // Kept for the end of the test, where the same target must have been placed elsewhere because
    // of the new heading.
    const double xBefore = rig.workflow().shownTarget()->record.targetX;

    // Cancel changes nothing.
    rig.runner.answer([&](QDialog& d) {
        d.findChild<QCheckBox*>("1080")->setChecked(true);
        // This dialog has no Cancel button, so the refusal is returned directly as the dialog's
        // result.
        return QDialog::Rejected;
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdNavigationOverrides));
    EXPECT_EQ(rig.program->settings().headingSource, 0);

    rig.runner.answer([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QPushButton*>("2"), nullptr) << "the only button is OK";
        d.findChild<QCheckBox*>("1080")->setChecked(true);
        return clickOk(d);
    });
    ASSERT_TRUE(rig.window().triggerCommand(CmdNavigationOverrides));
    EXPECT_EQ(rig.runner.titles().back(), "Navigation Overrides");
    EXPECT_EQ(rig.program->settings().headingSource, 1);
    // The window shows the course of 97 at the next tick, without a new target having to arrive.
    ticks(rig, 1);
    EXPECT_EQ(value(rig, Kind::TargetInformation, 1014), "   97.00");
    // The geometry takes it at the next redraw of the target.
    rig.window().viewPanel().refreshTargetView();
    EXPECT_NE(rig.workflow().shownTarget()->record.targetX, xBefore);
    rig.program->shutdown();
    EXPECT_EQ(settings::ProfileSection("Main", rig.tmp.file("target.ini")).readInt("HeadingSource", 0), 1);
}

}  // namespace
}  // namespace qv::glimmark
