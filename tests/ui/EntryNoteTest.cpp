// The word beside a box in a form's window: the model's rule bounds what is typed (the window
// has no range of its own), a whole-number box reads a decimal part and an exponent, and what
// became of an entry (refused, or set to an end of the range) stands beside or under the box,
// clear of the window's other controls, until the box's next entry taken.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/NoteBeside.h"
#include "ui/EntryNote.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::ui {
namespace {

constexpr int kWhole = 10, kWholeSpin = 11, kReal = 12, kName = 13, kCheck = 14, kOther = 15;

// A whole-number box 1..500 with its arrows, a real box whose top is another value of the
// model, a name box that refuses "bad", and a check box and a box below them.
class SampleModel final : public FormModel {
public:
    SampleModel() {
        FormControl& whole = addIntegerBox(kWhole, 0);
        whole.min = 1;
        whole.max = 500;
        addSpin(kWholeSpin, kWhole);
        addRealBox(kReal, 0, 400);
        addControl(kName, ControlKind::Edit);
        addControl(kCheck, ControlKind::Check, "A check box under the boxes");
        addRealBox(kOther, 0, 10);
        bindText(kWhole, wholeText);
        bindText(kReal, realText);
        bindText(kName, name);
    }

    double limit = 800;  // the real box's top
    std::optional<double> seen;
    std::string wholeText = "5", realText = "5", name;

private:
    std::pair<double, double> entryRange(int id) const override {
        if (id == kReal) return {0, limit};
        return FormModel::entryRange(id);
    }
    void onCommitBox(int id, std::optional<double> value) override {
        seen = value;
        double& kept = id == kWhole ? whole : real;
        if (value) kept = *value;
        (id == kWhole ? wholeText : realText) = std::to_string(static_cast<long long>(kept));
    }
    void onSpin(int, int delta) override {
        whole += delta < 0 ? 1 : -1;
        wholeText = std::to_string(static_cast<long long>(whole));
    }
    double whole = 5, real = 5;
    void onCommitText(int id) override {
        if (name == "bad") refuseEntry(id, "No good: the name in force is kept");
    }
};

const FormLayout& sampleLayout() {
    static const FormLayout kLayout{{{0,
                                      {},
                                      {{{0, "Whole:"}, {kWhole, {}}, {kWholeSpin, {}}},
                                       {{0, "Real:"}, {kReal, {}}},
                                       {{0, "Name:"}, {kName, {}}},
                                       {{kCheck, {}}},
                                       {{0, "Other:"}, {kOther, {}}}},
                                      true}},
                                    true};
    return kLayout;
}

class EntryNoteTest : public ::testing::Test {
protected:
    EntryNoteTest()
        : dialog(std::make_unique<SampleModel>(), sampleLayout(), {"Sample", "sample"}) {
        dialog.show();
        dialog.refresh();
    }
    SampleModel& model() { return static_cast<SampleModel&>(dialog.model()); }
    void type(int id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(dialog.control(id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        if (*text)
            QTest::keyClicks(edit, QString::fromLatin1(text));
        else
            edit->del();
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The word in sight beside the control, and whether it stands clear of every other control
    // and next to its own.
    std::optional<std::string> word(int id) {
        const std::optional<QString> said = test::noteBeside(*dialog.control(id));
        return said ? std::optional(said->toStdString()) : std::nullopt;
    }
    bool placedBeside(int id) {
        QWidget* box = dialog.control(id);
        for (const EntryNote* note : dialog.findChildren<EntryNote*>()) {
            if (note->control() != box || !note->isVisible()) continue;
            const QRect at(note->mapTo(&dialog, QPoint(0, 0)), note->size());
            for (int other : {kWhole, kWholeSpin, kReal, kName, kCheck, kOther, 1}) {
                QWidget* w = dialog.control(other);
                if (w && w->isVisible() &&
                    QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()).intersects(at))
                    return false;
            }
            // In the box's row, at most past a spin button, or in the row above or below.
            const QRect boxAt(box->mapTo(&dialog, QPoint(0, 0)), box->size());
            const QRect near = boxAt.adjusted(-2 * box->width(), -box->height() - 8,
                                              2 * box->width(), box->height() + 8);
            return dialog.rect().contains(at) && at.intersects(near);
        }
        return false;
    }

    ModelessConfigDialog dialog;
};

TEST_F(EntryNoteTest, TheModelsRuleBoundsTheNumberTypedAndTheWordStaysUntilTheNextEntryTaken) {
    const std::string notANumber = FormModel::kNotANumber;
    struct Case {
        int box;
        double limit;                // the real box's top
        const char* typed;           // null: the up arrow
        std::optional<double> seen;  // what the handler got (none: not a number, or no commit)
        const char* word;            // null: none in sight
    };
    const Case cases[] = {
        {kWhole, 800, "1e30", 500, "Outside 1 to 500: set to 500"},
        {kWhole, 800, "2.5e2", 250, nullptr},
        {kWhole, 800, "2.5e3", 500, "Outside 1 to 500: set to 500"},
        {kWhole, 800, "12.5 dB", 13, nullptr},
        {kWhole, 800, "-1e30", 1, "Outside 1 to 500: set to 1"},
        {kWhole, 800, "abc", std::nullopt, notANumber.c_str()},
        {kWhole, 800, nullptr, std::nullopt, nullptr},
        {kWhole, 800, "", std::nullopt, notANumber.c_str()},
        {kWhole, 800, "7", 7, nullptr},
        {kReal, 800, "600", 600, nullptr},
        {kReal, 300, "600", 300, "Outside 0 to 300: set to 300"},
        {kReal, 300, "1e999", 300, "Outside 0 to 300: set to 300"},
        {kReal, 300, "-0.5", 0, "Outside 0 to 300: set to 0"},
        {kReal, 300, "250", 250, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.box) + " '" + (k.typed ? k.typed : "up arrow") + "'");
        model().limit = k.limit;
        model().seen.reset();
        if (k.typed)
            type(k.box, k.typed);
        else
            qobject_cast<StepArrows*>(dialog.control(kWholeSpin))->upArrow()->click();
        EXPECT_EQ(model().seen, k.seen);
        // The dialog's passes go on; the word stays.
        dialog.refresh();
        dialog.refresh();
        const std::optional<std::string> said = word(k.box);
        if (k.word) {
            EXPECT_EQ(said, std::string(k.word));
            EXPECT_TRUE(placedBeside(k.box));
            EXPECT_EQ(dialog.model().entryNote(k.box), std::string(k.word));
        } else {
            EXPECT_EQ(said, std::nullopt);
        }
    }
}

// A readout that comes up where the word stands is no place for it: one whose value has not
// come yet (an empty label) is kept clear of from the first, and one its page shows or moves
// there after the word (a signal meter shown once the sonar first answers) sends the word
// elsewhere, so that no value comes up under the word.
TEST_F(EntryNoteTest, TheWordKeepsClearOfAReadoutThatComesUpWhereItStands) {
    enum class Comes { ItsValue, InSight, MovedThere };
    const struct {
        const char* what;
        Comes comes;
    } cases[] = {
        {"an empty readout gets its value", Comes::ItsValue},
        {"a readout out of sight is shown", Comes::InSight},
        {"a readout is moved under the word", Comes::MovedThere},
    };
    QWidget* arrows = dialog.control(kWholeSpin);
    const QRect arrowsAt(arrows->mapTo(&dialog, QPoint(0, 0)), arrows->size());
    // Where the word would stand: along the box's row, past its arrows.
    const QRect wordsPlace(arrowsAt.right() + 2, arrowsAt.top(), 160, arrowsAt.height());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QLabel readout(&dialog);
        readout.setGeometry(k.comes == Comes::MovedThere ? QRect(0, 0, 4, 4) : wordsPlace);
        if (k.comes == Comes::InSight) readout.setText("Signal Meter:");
        readout.setVisible(k.comes != Comes::InSight);
        type(kWhole, "abc");
        ASSERT_TRUE(word(kWhole));
        const auto notes = dialog.findChildren<EntryNote*>();
        ASSERT_EQ(notes.size(), 1);
        switch (k.comes) {
            case Comes::ItsValue: readout.setText("    0   "); break;
            case Comes::InSight: readout.show(); break;
            case Comes::MovedThere: readout.setGeometry(notes.front()->geometry()); break;
        }
        const QRect noteAt(notes.front()->mapTo(&dialog, QPoint(0, 0)), notes.front()->size());
        EXPECT_TRUE(notes.front()->isVisible());
        EXPECT_FALSE(noteAt.intersects(readout.geometry()));
        EXPECT_TRUE(dialog.rect().contains(noteAt));
        for (int other : {kWhole, kWholeSpin, kReal, kName, kCheck, kOther}) {
            QWidget* w = dialog.control(other);
            EXPECT_FALSE(QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()).intersects(noteAt)) << other;
        }
        type(kWhole, "5");
        ASSERT_FALSE(word(kWhole));
    }
}

// A text box's refusal stands beside it as a box's does.
TEST_F(EntryNoteTest, ATextBoxRefusalStandsBesideItUntilAnEntryTaken) {
    type(kName, "bad");
    EXPECT_EQ(word(kName), std::string("No good: the name in force is kept"));
    EXPECT_TRUE(placedBeside(kName));
    dialog.refresh();
    EXPECT_TRUE(word(kName));
    type(kName, "good");
    EXPECT_EQ(word(kName), std::nullopt);
}

// Hidden with its window and shown again with it; a note follows its box when the window
// changes size.
TEST_F(EntryNoteTest, TheWordGoesAndComesWithItsWindow) {
    type(kWhole, "x");
    ASSERT_TRUE(word(kWhole));
    dialog.hide();
    EXPECT_EQ(word(kWhole), std::nullopt);
    dialog.show();
    EXPECT_EQ(word(kWhole), std::string(FormModel::kNotANumber));
    dialog.resize(dialog.width() + 200, dialog.height() + 100);
    QApplication::processEvents();
    EXPECT_TRUE(placedBeside(kWhole));
}

}  // namespace
}  // namespace qv::ui
