// The display configuration dialogs in a main frame offscreen: the life cycle through the
// frame's command, periodic update, Load Configuration and destruction; the controls as the
// operator works them (typing, Enter, lists, check boxes) and their tool tips.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "dialogs/display/DisplayDialogs.h"
#include "mainframe/CommandIds.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/mainframe/FrameFixture.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

class DisplayDialogFrameTest : public test::FrameTest {
protected:
    // A frame of the type with the display dialogs plugged in, on a document of the type.
    CMainFrame& open(int type) {
        CMainFrame& f = make(type);
        general.start();
        document = std::make_unique<CSubBottomData>(
            bank.table, DocumentSetup{store, general, app.profile(), SystemType{type}, 0, {}});
        installDisplayDialogs(
            f.windowFactory(), {.services = {general, store, [this](uint32_t mark) { resets.push_back(mark); }},
                .document = [this] { return document.get(); }});
        return f;
    }
    void TearDown() override {
        frame.reset();
        document.reset();
    }
    ui::ModelessConfigDialog* dialog(ChildRow row) {
        return dynamic_cast<ui::ModelessConfigDialog*>(frame->children().window(row));
    }
    ConfigDisplay& model(ChildRow row) { return dynamic_cast<ConfigDisplay&>(dialog(row)->model()); }
    template <class W>
    W* control(ChildRow row, int id) {
        return dialog(row) ? qobject_cast<W*>(dialog(row)->control(id)) : nullptr;
    }
    // Types the text over the box's own and presses Enter.
    static void type(ui::ValueBox* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void setAutoNormalize(int channel, uint8_t on) {
        store.changeChannel(channel, [&](DisplayChannelSettings& c) {
            c.AutoNormalizeOn = on;
        });
    }

    test::CallLog log;
    test::ViewBank bank{log};
    std::unique_ptr<CSubBottomData> document;
    std::vector<uint32_t> resets;
};

constexpr ChildRow kTesmir = ChildRow::ConfigDisplayTesmir;

TEST_F(DisplayDialogFrameTest, LifeCycleThroughTheFrame) {
    CMainFrame& f = open(27);
    ChildWindows& children = f.children();
    // The command opens; a second closes and frees.
    ASSERT_TRUE(f.triggerCommand(cmd::kDisplayConfiguration));
    ASSERT_NE(dialog(kTesmir), nullptr);
    EXPECT_TRUE(dialog(kTesmir)->isVisible());
    EXPECT_EQ(dialog(kTesmir)->windowTitle(), "Configure Displays");
    EXPECT_TRUE(children.keepOpen(kTesmir));
    f.triggerCommand(cmd::kDisplayConfiguration);
    EXPECT_FALSE(children.isOpen(kTesmir));

    // Done hides at once and frees at the next tick.
    f.triggerCommand(cmd::kDisplayConfiguration);
    QTest::mouseClick(control<QPushButton>(kTesmir, 1), Qt::LeftButton);
    ASSERT_NE(dialog(kTesmir), nullptr);
    EXPECT_FALSE(dialog(kTesmir)->isVisible());
    EXPECT_FALSE(children.keepOpen(kTesmir));
    tick();
    EXPECT_FALSE(children.isOpen(kTesmir));

    // Escape and the close box end it as Done does.
    for (const bool closeBox : {false, true}) {
        f.triggerCommand(cmd::kDisplayConfiguration);
        ASSERT_NE(dialog(kTesmir), nullptr);
        EXPECT_FALSE(dialog(kTesmir)->hasCloseBox());
        if (closeBox) dialog(kTesmir)->close();
        else QTest::keyClick(dialog(kTesmir), Qt::Key_Escape);
        EXPECT_FALSE(dialog(kTesmir)->isVisible());
        EXPECT_FALSE(children.keepOpen(kTesmir));
        tick();
        EXPECT_FALSE(children.isOpen(kTesmir));
    }

    // Put aside (hidden, still open), it is not refreshed; the next command only frees it and
    // the one after opens a fresh dialog showing the current values.
    f.triggerCommand(cmd::kDisplayConfiguration);
    tick();
    dialog(kTesmir)->hide();
    EXPECT_TRUE(children.keepOpen(kTesmir));
    setAutoNormalize(2, 1);
    tick();
    ASSERT_NE(dialog(kTesmir), nullptr);
    EXPECT_FALSE(control<QCheckBox>(kTesmir, 1783)->isChecked())
        << "a hidden dialog is not refreshed";
    f.triggerCommand(cmd::kDisplayConfiguration);
    EXPECT_FALSE(children.isOpen(kTesmir));
    f.triggerCommand(cmd::kDisplayConfiguration);
    ASSERT_NE(dialog(kTesmir), nullptr);
    EXPECT_TRUE(control<QCheckBox>(kTesmir, 1783)->isChecked());

    // Load Configuration reloads an open dialog, visible or not...
    dialog(kTesmir)->hide();
    general.MarkNumber = 321;
    f.triggerCommand(cmd::kLoadConfiguration);
    EXPECT_EQ(loads, 1);
    ASSERT_NE(dialog(kTesmir), nullptr);
    EXPECT_EQ(model(kTesmir).markText, "    321");
    EXPECT_TRUE(dialog(kTesmir)->pushPending());
    // ... and frees one closed with Done.
    f.triggerCommand(cmd::kDisplayConfiguration);
    f.triggerCommand(cmd::kDisplayConfiguration);
    dialog(kTesmir)->accept();
    f.triggerCommand(cmd::kLoadConfiguration);
    EXPECT_FALSE(children.isOpen(kTesmir));

    // The frame's end frees an open dialog (the sanitizer sees what is left).
    f.triggerCommand(cmd::kDisplayConfiguration);
    frame.reset();
}

TEST_F(DisplayDialogFrameTest, ATypeWithoutADialogOpensNothing) {
    CMainFrame& f = open(2);
    f.triggerCommand(cmd::kDisplayConfiguration);
    for (const DisplayDialogSpec& spec : displayDialogSpecs())
        EXPECT_FALSE(f.children().isOpen(displayDialogRow(spec.kind))) << spec.className;
}

TEST_F(DisplayDialogFrameTest, TypedValuesReachTheirRecords) {
    CMainFrame& f = open(27);
    f.triggerCommand(cmd::kDisplayConfiguration);
    type(control<ui::ValueBox>(kTesmir, 255), "1399");
    EXPECT_EQ(general.WaterSoundSpeed.load(), 1400.0f);
    EXPECT_EQ(document->state().waterSoundSpeed, 1400.0f);
    EXPECT_EQ(control<ui::ValueBox>(kTesmir, 255)->text(), " 1400");

    // Operator input reads decimal.
    for (auto [text, mark] : {std::pair{"010", 10}, std::pair{"09", 9}, std::pair{"1048500", 0}}) {
        resets.clear();
        type(control<ui::ValueBox>(kTesmir, 257), text);
        EXPECT_EQ(general.MarkNumber.load(), mark) << text;
        EXPECT_EQ(resets, std::vector<uint32_t>{static_cast<uint32_t>(mark)}) << text;
    }

    // A text that is no number shows the stored value again.
    type(control<ui::ValueBox>(kTesmir, 1087), "12.5");
    type(control<ui::ValueBox>(kTesmir, 1087), "xyz");
    EXPECT_EQ(control<ui::ValueBox>(kTesmir, 1087)->text(), "  12.5");
    EXPECT_EQ(general.ManualBottom.load(), 12.5f);

    // The spin steps the stored value and prints it.
    QTest::mouseClick(
        dialog(kTesmir)->findChild<ui::StepArrows*>(QStringLiteral("1092"))->upArrow(),
        Qt::LeftButton);
    EXPECT_EQ(general.ManualSpeed.load(), 1.0f);
    EXPECT_EQ(control<ui::ValueBox>(kTesmir, 1091)->text(), " 1.00");

    QTest::mouseClick(control<QCheckBox>(kTesmir, 1093), Qt::LeftButton);
    EXPECT_EQ(general.AltitudeOverride.load(), 1);
    QTest::mouseClick(control<QCheckBox>(kTesmir, 1782), Qt::LeftButton);
    EXPECT_EQ(document->state().channels[0].slantRange, 1);
}

TEST_F(DisplayDialogFrameTest, SubsampleListsAreFilledOnceAndKeepTheirSelection) {
    CMainFrame& f = open(27);
    document->state().channels[2].pixelDisplay = 1;
    f.triggerCommand(cmd::kDisplayConfiguration);
    QComboBox* list = control<QComboBox>(kTesmir, 1103);  // "Motion Tolerant", index 2
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0) << "filled at the first refresh";
    tick();
    ASSERT_EQ(list->count(), 4);
    const std::pair<const char*, int> items[] = {
        {" Maximum", 2}, {" Average", 1}, {" Select", 0}, {" Minimum", 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->itemText(i), items[i].first);
        EXPECT_EQ(list->itemData(i).toInt(), items[i].second);
    }
    EXPECT_EQ(list->currentText(), " Average");

    list->activated(3);  // the operator picks " Minimum"
    EXPECT_EQ(document->state().channels[2].pixelDisplay, 3);

    // After Load Configuration the list keeps its selection while the other controls follow.
    list->setCurrentIndex(3);
    document->state().channels[2].pixelDisplay = 0;
    general.MarkNumber = 55;
    f.triggerCommand(cmd::kLoadConfiguration);
    tick();
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentText(), " Minimum");
    EXPECT_EQ(control<ui::ValueBox>(kTesmir, 257)->text(), "     55");
}

TEST_F(DisplayDialogFrameTest, ChangesMadeElsewhereShowWithinOneRefresh) {
    CMainFrame& f = open(27);
    f.triggerCommand(cmd::kDisplayConfiguration);
    tick();
    setAutoNormalize(5, 1);  // "Motion Tolerant"
    tick();
    EXPECT_TRUE(control<QCheckBox>(kTesmir, 1450)->isChecked());
}

TEST_F(DisplayDialogFrameTest, IceProfilingDialogFollowsOnlyItsWatchedValues) {
    CMainFrame& f = open(18);
    f.triggerCommand(cmd::kDisplayConfiguration);
    constexpr ChildRow kRow = ChildRow::ConfigDisplayVYR;
    ASSERT_NE(dialog(kRow), nullptr);
    tick();
    setAutoNormalize(2, 1);
    tick();
    EXPECT_FALSE(control<QCheckBox>(kRow, 1447)->isChecked());
    general.ManualSpeed = 3;
    tick();
    EXPECT_TRUE(control<QCheckBox>(kRow, 1447)->isChecked());
    EXPECT_EQ(control<ui::ValueBox>(kRow, 1091)->text(), "  3.00");
}

// Every control with an id shows its tool tip; Done shows the frame's own.
TEST_F(DisplayDialogFrameTest, EveryControlShowsItsToolTip) {
    const std::pair<int, ChildRow> types[] = {{57, ChildRow::ConfigDisplayWendrik3},
                                              {18, ChildRow::ConfigDisplayVYR},
                                              {5, ChildRow::ConfigDisplaySB},
                                              {62, ChildRow::ConfigDisplayNerrin}};
    for (auto [type, row] : types) {
        CMainFrame& f = open(type);
        f.triggerCommand(cmd::kDisplayConfiguration);
        ui::ModelessConfigDialog* d = dialog(row);
        ASSERT_NE(d, nullptr) << type;
        EXPECT_EQ(d->control(1)->toolTip(), "Close this dialog");
        EXPECT_EQ(qobject_cast<QPushButton*>(d->control(1))->text(), type == 62 ? "OK" : "Done");
        for (const ui::ToolTipText& tip : displayDialogToolTips(model(row).spec())) {
            ASSERT_NE(d->control(tip.id), nullptr) << type << " id " << tip.id;
            EXPECT_EQ(d->control(tip.id)->toolTip().toStdString(), tip.text)
                << type << " id " << tip.id;
        }
        EXPECT_EQ(d->toolTipText(4242), "missing toolTip: 4242");
        EXPECT_EQ(d->toolTipText(0), std::nullopt);
    }
}

}  // namespace
}  // namespace qv
