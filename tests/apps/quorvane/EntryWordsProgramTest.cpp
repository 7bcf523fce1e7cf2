// The word beside a box in the running program: text without a number, and a number beyond
// what a box takes, typed into the value boxes of the program's windows (Configure Displays'
// sound speed, Configure Recording's file size, a toolbar's range box), are answered in the
// window itself, beside or under the box, without a hover, until the box's next entry taken.
// "1e30" and "2.5e3" are read whole in a box of whole numbers too.

#include <gtest/gtest.h>

#include <QTest>
#include <optional>
#include <string>

#include "dialogs/display/DisplayDialogTable.h"
#include "dialogs/recording/ConfigRecord.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/support/NoteBeside.h"
#include "ui/EntryNote.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

// Whether the note stands beside or under the box (or above it), clear of the box itself.
bool besideTheBox(const ui::ValueBox& box) {
    for (const ui::EntryNote* note : box.window()->findChildren<ui::EntryNote*>()) {
        if (note->control() != &box || !note->isVisible()) continue;
        const QRect at(note->mapTo(box.window(), QPoint(0, 0)), note->size());
        const QRect boxAt(box.mapTo(box.window(), QPoint(0, 0)), box.size());
        // In the box's row, at most past a spin button, or in the row above or below.
        const QRect near =
            boxAt.adjusted(-2 * box.width(), -box.height() - 8, 2 * box.width(), box.height() + 8);
        const bool beside = !at.intersects(boxAt) && at.intersects(near) && box.window()->rect().contains(at);
        if (!beside)
            ADD_FAILURE() << "note at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                          << ", box at " << boxAt.x() << "," << boxAt.y() << " " << boxAt.width() << "x"
                          << boxAt.height() << ", window " << box.window()->width() << "x" << box.window()->height();
        return beside;
    }
    return false;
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
            const std::optional<QString> word = test::noteBeside(*box);
            if (e.word) {
                ASSERT_TRUE(word) << "no word in sight";
                EXPECT_TRUE(word->startsWith(QString::fromLatin1(e.word))) << word->toStdString();
                EXPECT_TRUE(besideTheBox(*box));
            } else {
                EXPECT_FALSE(word) << word.value_or(QString()).toStdString();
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
