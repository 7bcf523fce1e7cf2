// The word beside a box in the running program: text without a number, and a number beyond
// what a box takes, typed into the value boxes of the program's windows (Configure Displays'
// sound speed, Configure Recording's file size, a toolbar's range box), are answered in the
// window itself, beside or under the box, without a hover, until the box's next entry taken.
// "1e30" and "2.5e3" are read whole in a box of whole numbers too. Two limits of one range
// that cannot hold together are answered beside the box too.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "alarms/StatusMonitor.h"
#include "bathymetry/state/BathyProcessingState.h"
#include "bathymetry/ui/BathymetricProcessingConfigurationDialog.h"
#include "dialogs/alerts/ConfigAlerts.h"
#include "dialogs/display/DisplayDialogTable.h"
#include "core/sonarif/SonarIF.h"
#include "dialogs/recording/ConfigRecord.h"
#include "display/window/ControlPageWidget.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/proppageTransmit.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/NoteBeside.h"
#include "ui/EntryNote.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

// Whether the note stands beside or under the box (or above it), or past the rest of the box's
// row (a slider beside it), clear of the box itself.
bool besideTheBox(const ui::ValueBox& box) {
    for (const ui::EntryNote* note : box.window()->findChildren<ui::EntryNote*>()) {
        if (note->control() != &box || !note->isVisible()) continue;
        const QRect at(note->mapTo(box.window(), QPoint(0, 0)), note->size());
        const QRect boxAt(box.mapTo(box.window(), QPoint(0, 0)), box.size());
        // In the box's row, at most past a spin button, or in the row above or below.
        const QRect near =
            boxAt.adjusted(-2 * box.width(), -box.height() - 8, 2 * box.width(), box.height() + 8);
        const bool inTheRow = at.left() > boxAt.right() && at.top() < boxAt.bottom() && at.bottom() > boxAt.top();
        const bool beside =
            !at.intersects(boxAt) && (at.intersects(near) || inTheRow) && box.window()->rect().contains(at);
        // The word has room of its own: it covers no label or control the operator reads.
        bool clear = true;
        for (const QWidget* other : box.window()->findChildren<QWidget*>()) {
            if (other == note || other == &box || box.isAncestorOf(other) || !other->isVisible() ||
                qobject_cast<const ui::EntryNote*>(other))
                continue;
            const auto* label = qobject_cast<const QLabel*>(other);
            const bool read = label ? !label->text().isEmpty() && label->pixmap().isNull()
                                    : qobject_cast<const QAbstractButton*>(other) || qobject_cast<const QLineEdit*>(other) ||
                                          qobject_cast<const QComboBox*>(other) || qobject_cast<const QSlider*>(other);
            if (!read) continue;
            const QRect otherAt(other->mapTo(box.window(), QPoint(0, 0)), other->size());
            if (!otherAt.intersects(at)) continue;
            clear = false;
            ADD_FAILURE() << "the word covers " << other->metaObject()->className() << " \""
                          << (label ? label->text().toStdString() : other->objectName().toStdString()) << "\" at "
                          << otherAt.x() << "," << otherAt.y() << " " << otherAt.width() << "x" << otherAt.height();
        }
        if (!clear) return false;
        if (!beside)
            ADD_FAILURE() << "note at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                          << ", box at " << boxAt.x() << "," << boxAt.y() << " " << boxAt.width() << "x"
                          << boxAt.height() << ", window " << box.window()->width() << "x" << box.window()->height();
        return beside;
    }
    return false;
}

// The word beside the box starts with `word`; none in sight when `word` is null.
void expectWordBeside(const ui::ValueBox& box, const char* word) {
    const std::optional<QString> said = test::noteBeside(box);
    if (!word) {
        EXPECT_FALSE(said) << said.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(said) << "no word in sight";
    EXPECT_TRUE(said->startsWith(QString::fromLatin1(word))) << said->toStdString();
    EXPECT_TRUE(besideTheBox(box));
}

// Types into the box as the operator does, Enter last.
void typeInto(ui::ValueBox& box, const char* text) {
    box.setFocus();
    box.selectAll();
    if (*text)
        QTest::keyClicks(&box, QString::fromLatin1(text));
    else
        box.del();
    QTest::keyClick(&box, Qt::Key_Return);
}

class EntryWordsProgramTest : public SettingsBoundsProgramTest {
protected:
    // The dialog of the row, open and refreshed by the frame's pass.
    ui::ModelessConfigDialog* open(CMainFrame& frame, ChildRow row) {
        EXPECT_TRUE(frame.children().toggle(row));
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(frame.children().window(row));
        if (dialog) {
            dialog->refresh();
            MainFrameProbe::updateOnTick(frame);
        }
        return dialog;
    }
};

struct Entry {
    const char* typed;
    const char* shown;  // the box's text afterwards (blanks aside); null: what it showed before
    const char* word;   // the start of the word beside the box; null: none
    bool pasted = false;  // put into the box whole (a digits-only box takes no other key typed)
};

struct BoxCase {
    int systemType;
    const char* window;
    int box;
    std::vector<Entry> entries;
};

TEST_F(EntryWordsProgramTest, EveryDialogSaysBesideTheBoxWhatBecameOfTheEntry) {
    const DisplayDialogSpec* display = displayDialogForSystemType(SystemType{5});
    ASSERT_NE(display, nullptr);
    const std::string notANumber = ui::FormModel::kNotANumber;
    const BoxCase cases[] = {
        {5,
         "Configure Displays",
         displayctl::kSoundSpeedBox,
         {{"abc", nullptr, ui::ValueBox::kDigitsOnly},
          {"abc", nullptr, notANumber.c_str(), true},
          {"", nullptr, notANumber.c_str(), true},
          {"1e30", "1700", "Outside 1400 to 1700: set to 1700", true},
          {"1510", "1510", nullptr},
          {"1399", "1400", "Outside 1400 to 1700: set to 1400"},
          {"x", "1400", ui::ValueBox::kDigitsOnly},
          {"1500", "1500", nullptr}}},
        {4,
         "Configure Recording",
         recordctl::kMaxSize,
         {{"1e30", "51200", "Outside 1 to 51200: set to 51200"},
          {"2.5e3", "2500", nullptr},
          {"12.75", "13", nullptr},
          {"MB", "13", notANumber.c_str()},
          {"0", "1", "Outside 1 to 51200: set to 1"},
          {"40", "40", nullptr}}},
    };
    for (const BoxCase& k : cases) {
        SCOPED_TRACE(k.window);
        CMainFrame* frame = start(k.systemType, "");
        ASSERT_NE(frame, nullptr);
        const ChildRow row = k.box == displayctl::kSoundSpeedBox ? displayDialogRow(display->kind)
                                                                 : ChildRow::ConfigRecord;
        ui::ModelessConfigDialog* dialog = open(*frame, row);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle().toStdString(), k.window);
        auto* box = qobject_cast<ui::ValueBox*>(dialog->control(k.box));
        ASSERT_NE(box, nullptr);
        for (const Entry& e : k.entries) {
            SCOPED_TRACE(std::string("typed '") + e.typed + "'");
            const QString before = box->text().trimmed();
            if (e.pasted) {
                box->setText(QString::fromLatin1(e.typed));
                box->setModified(true);
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                typeInto(*box, e.typed);
            }
            EXPECT_EQ(box->text().trimmed(), e.shown ? QString::fromLatin1(e.shown) : before);
            // The frame's passes go on: the word stays until the box's next entry taken.
            for (int tick = 0; tick < 3; ++tick) {
                dialog->refresh();
                MainFrameProbe::updateOnTick(*frame);
            }
            expectWordBeside(*box, e.word);
        }
        program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
    }
}

// One step of the operator in a dialog: an entry typed into a box, a slider moved to a
// position, a check box clicked.
struct Step {
    enum Kind { Type, Slide, Click } kind;
    int control;
    const char* value = "";  // typed, or the slider's position
};

struct LimitPairCase {
    const char* what;
    ChildRow window;
    std::vector<Step> before;  // taken as the operator meant them
    Step step;
    int box;            // the box the word stands beside
    const char* word;   // its start; null: the step was taken, and nothing is said
    const char* shown;  // the box's text afterwards (blanks aside): the value in force
    int check = 0;      // a check box that stays off
};

// Two limits that bound one range and cannot hold together (a minimum depth not below the
// maximum, a blanking range past the end of the processing range, the levels of a minimum-
// and a maximum-depth alarm that would sound whatever the depth) are refused with a word
// beside the box, typed or slid, and the value in force stays; a limit that holds is taken.
// One table over every pair of limit boxes: the basic and advanced bathymetry controls
// (Minimum and Maximum Depth, Blanking Range with Maximum Depth and Maximum Swath) and the
// alarms' depth levels, in one program in turn.
TEST_F(EntryWordsProgramTest, APairOfLimitsThatCannotHoldTogetherIsRefusedBesideTheBox) {
    namespace b = bathyctl;
    namespace a = alertctl;
    using S = Step;
    const LimitPairCase cases[] = {
        {"minimum depth above the maximum", ChildRow::BathyBasicConfiguration, {{S::Type, b::kMaxDepth, "40"}},
         {S::Type, b::kMinDepth, "100"}, b::kMinDepth, "Not below the Maximum Depth (40.0)", "-5.0"},
        {"minimum depth slid above the maximum", ChildRow::BathyBasicConfiguration, {},
         {S::Slide, b::kMinDepthSlider, "60"}, b::kMinDepth, "Not below the Maximum Depth (40.0)", "-5.0"},
        {"a minimum depth below the maximum", ChildRow::BathyBasicConfiguration, {},
         {S::Type, b::kMinDepth, "30"}, b::kMinDepth, nullptr, "30.0"},
        {"maximum depth below the minimum", ChildRow::BathyBasicConfiguration, {},
         {S::Type, b::kMaxDepth, "20"}, b::kMaxDepth, "Not above the Minimum Depth (30.0)", "40.0"},
        {"blanking range past the processing range", ChildRow::BathyBasicConfiguration,
         {{S::Type, b::kMinDepth, "-5"}, {S::Type, b::kMaxSwath, "100"}},
         {S::Type, b::kBlanking, "100"}, b::kBlanking, "Not before the end of the processing range (76.8)", nullptr},
        {"a swath that ends the processing range before the blanking", ChildRow::BathyBasicConfiguration,
         {{S::Type, b::kBlanking, "50"}},
         {S::Type, b::kMaxSwath, "10"}, b::kMaxSwath, "The processing range would end before the Blanking Range (50.0)",
         "100.0"},
        {"advanced: minimum depth above the maximum", ChildRow::BathyAdvancedConfiguration, {},
         {S::Type, b::kMinDepth, "45"}, b::kMinDepth, "Not below the Maximum Depth (40.0)", "-5.0"},
        {"advanced: maximum depth slid below the minimum", ChildRow::BathyAdvancedConfiguration,
         {{S::Type, b::kMinDepth, "20"}},
         {S::Slide, b::kMaxDepthSlider, "10"}, b::kMaxDepth, "Not above the Minimum Depth (20.0)", "40.0"},
        {"alarm levels of alarms not both active", ChildRow::ConfigAlerts, {{S::Type, a::kMaxDepth, "10"}},
         {S::Type, a::kMinDepth, "20"}, a::kMinDepth, nullptr, "20.0"},
        {"switching on the second alarm of a crossed pair", ChildRow::ConfigAlerts, {{S::Click, a::kDepthActive}},
         {S::Click, a::kMinDepthActive}, a::kMinDepth, "Not below the Maximum Depth (10.0): the alarm stays off",
         "20.0", a::kMinDepthActive},
        {"minimum depth level above the maximum, both active", ChildRow::ConfigAlerts,
         {{S::Type, a::kMinDepth, "5"}, {S::Click, a::kMinDepthActive}},
         {S::Type, a::kMinDepth, "15"}, a::kMinDepth, "Not below the Maximum Depth (10.0)", "5.0"},
        {"maximum depth level below the minimum, both active", ChildRow::ConfigAlerts, {},
         {S::Type, a::kMaxDepth, "3"}, a::kMaxDepth, "Not above the Minimum Depth (5.0)", "10.0"},
    };
    CMainFrame* frame = start(41, "");  // bathymetry on the low side-scan frequency
    ASSERT_NE(frame, nullptr);
    for (const LimitPairCase& k : cases) {
        SCOPED_TRACE(k.what);
        ChildWindows& children = frame->children();
        if (!children.isOpen(k.window)) {
            for (ChildRow other : {ChildRow::BathyBasicConfiguration, ChildRow::BathyAdvancedConfiguration,
                                   ChildRow::ConfigAlerts})
                if (children.isOpen(other)) children.toggle(other);
            ASSERT_NE(open(*frame, k.window), nullptr);
        }
        auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(children.window(k.window));
        ASSERT_NE(dialog, nullptr);
        auto take = [&](const Step& step) {
            QWidget* control = dialog->control(step.control);
            ASSERT_NE(control, nullptr) << step.control;
            switch (step.kind) {
                case Step::Type: typeInto(*qobject_cast<ui::ValueBox*>(control), step.value); break;
                case Step::Slide: qobject_cast<QSlider*>(control)->setValue(std::atoi(step.value)); break;
                case Step::Click: qobject_cast<QAbstractButton*>(control)->click(); break;
            }
            dialog->refresh();
            MainFrameProbe::updateOnTick(*frame);
        };
        for (const Step& step : k.before) {
            ASSERT_NO_FATAL_FAILURE(take(step));
            ASSERT_FALSE(test::noteBeside(*dialog->control(step.control))) << "a step meant to be taken";
        }
        auto* box = qobject_cast<ui::ValueBox*>(dialog->control(k.box));
        ASSERT_NE(box, nullptr);
        const QString before = box->text().trimmed();
        ASSERT_NO_FATAL_FAILURE(take(k.step));
        EXPECT_EQ(box->text().trimmed(), k.shown ? QString::fromLatin1(k.shown) : before);
        expectWordBeside(*box, k.word);
        if (k.step.kind == Step::Slide) {
            const int position = qobject_cast<QSlider*>(dialog->control(k.step.control))->value();
            EXPECT_EQ(position, std::lround(box->text().toDouble())) << "the slider shows the value in force";
        }
        if (k.check) {
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(dialog->control(k.check))->isChecked());
        }
    }
    // What the dialogs refused never reached the records.
    const ProcessingParameterBlock block = program_->bathymetry().getParameters().block;
    EXPECT_FLOAT_EQ(block.MinAltitude, 20.0f);
    EXPECT_FLOAT_EQ(block.MaxAltitude, 40.0f);
    const AlertSettings alerts = program_->statusMonitor().getAlertSettings();
    EXPECT_FLOAT_EQ(alerts.minDepthLevel, 5.0f);
    EXPECT_FLOAT_EQ(alerts.depthLevel, 10.0f);
    EXPECT_EQ(alerts.minDepthEnable, 1);
    EXPECT_EQ(alerts.depthEnable, 1);
    program_->exit(startup::ExitKind::DontSaveSettings);
}

// The toolbar's range box and a transmit page's range box bound a number beyond their range
// to its end and show it, and say nothing: a range is bounded silently there, unlike in a
// dialog. "1e30" is read whole.
TEST_F(EntryWordsProgramTest, RangeBoxesOfTheToolbarAndThePagesBoundSilently) {
    CMainFrame* frame = start(4, "");
    ASSERT_NE(frame, nullptr);
    frame->show();
    // Both frequencies transmitting: the toolbar with the range boxes is up.
    for (int slot : {1, 2}) program_->sonar()->changeSlot(slot, [](SubsystemConfig& c) { c.SonarOn = 1; });
    for (int tick = 0; tick < 10; ++tick) MainFrameProbe::updateOnTick(*frame);
    ui::ValueBox* toolbarRange = MainFrameProbe::boxById(*frame, 1072);
    ASSERT_NE(toolbarRange, nullptr);
    ASSERT_TRUE(toolbarRange->isVisible());
    auto* page = dynamic_cast<ControlBarPageWidget*>(
        program_->displays()->window()->core().controlBar().page(ControlPageId::Transmit));
    ASSERT_NE(page, nullptr);
    program_->displays()->window()->controlSheet()->setCurrentWidget(page);
    auto* pageRange = qobject_cast<ui::ValueBox*>(page->control(proppageTransmit::HighRange));
    ASSERT_NE(pageRange, nullptr);

    struct Row {
        const char* what;
        ui::ValueBox* box;
        int slot;
        const char* typed;
    };
    const Row rows[] = {
        {"toolbar", toolbarRange, 1, "1e30"}, {"toolbar", toolbarRange, 1, "999999"},
        {"page", pageRange, 2, "1e30"},       {"page", pageRange, 2, "999"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.what) + " '" + r.typed + "'");
        typeInto(*r.box, r.typed);
        for (int tick = 0; tick < 3; ++tick) MainFrameProbe::updateOnTick(*frame);
        const float inForce = program_->sonar()->getSubsystemConfig(r.slot).PingRate;
        EXPECT_LT(inForce, 1e5f) << "bounded";
        EXPECT_GT(inForce, 1.0f) << "read whole, not as the digits before the exponent";
        EXPECT_EQ(r.box->text().trimmed(), QString::number(static_cast<double>(inForce), 'f', 0));
        expectWordBeside(*r.box, nullptr);
    }
    program_->exit(startup::ExitKind::DontSaveSettings);
}

// Every value box of every control-bar page of the demo's types: text without a number is
// answered by a word that has room of its own, beside the box and over no label or control.
TEST_F(EntryWordsProgramTest, EveryPageBoxWordHasRoomOfItsOwn) {
    for (int type : {75, 41, 4}) {
        SCOPED_TRACE(type);
        CMainFrame* frame = start(type, "");
        ASSERT_NE(frame, nullptr);
        // The main window as on the demo's screen.
        frame->showNormal();
        frame->resize(1680, 1000);
        for (int tick = 0; tick < 10; ++tick) MainFrameProbe::updateOnTick(*frame);
        QTabWidget* sheet = program_->displays()->window()->controlSheet();
        ASSERT_NE(sheet, nullptr);
        for (int tab = 0; tab < sheet->count(); ++tab) {
            SCOPED_TRACE(sheet->tabText(tab).toStdString());
            sheet->setCurrentIndex(tab);
            QApplication::processEvents();
            for (ui::ValueBox* box : sheet->widget(tab)->findChildren<ui::ValueBox*>()) {
                if (!box->isVisible() || !box->isEnabled() || box->isReadOnly()) continue;
                SCOPED_TRACE(box->objectName().toStdString());
                const QString before = box->text();
                box->setFocus();
                box->setText(QStringLiteral("abc"));
                box->setModified(true);
                QTest::keyClick(box, Qt::Key_Return);
                QApplication::processEvents();
                const std::optional<QString> said = test::noteBeside(*box);
                EXPECT_TRUE(said) << "no word for text without a number";
                if (said) {
                    EXPECT_TRUE(besideTheBox(*box));
                }
                box->setText(before.trimmed());
                box->setModified(true);
                QTest::keyClick(box, Qt::Key_Return);
            }
        }
        program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
    }
}

// A toolbar's value box of the main window says as much beside it.
TEST_F(EntryWordsProgramTest, AToolbarBoxRefusesTextWithoutANumberWithAWordBesideIt) {
    CMainFrame* frame = start(4, "");
    ASSERT_NE(frame, nullptr);
    frame->show();
    for (int tick = 0; tick < 10; ++tick) MainFrameProbe::updateOnTick(*frame);
    ui::ValueBox* box = nullptr;
    for (ui::ValueBox* b : frame->findChildren<ui::ValueBox*>())
        if (!box && b->isVisible() && b->isEnabled()) box = b;
    ASSERT_NE(box, nullptr) << "a toolbar box in sight";
    const QString before = box->text();
    typeInto(*box, "far");
    EXPECT_EQ(box->text(), before);
    const std::optional<QString> word = test::noteBeside(*box);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->toStdString(), ui::FormModel::kNotANumber);
    EXPECT_TRUE(besideTheBox(*box));
    for (int tick = 0; tick < 3; ++tick) MainFrameProbe::updateOnTick(*frame);
    EXPECT_TRUE(test::noteBeside(*box)) << "the toolbar's pass leaves the word";
    typeInto(*box, before.trimmed().toLatin1().constData());
    EXPECT_FALSE(test::noteBeside(*box)) << "a number taken takes it back";
    program_->exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
