#pragma once
// Walks the value boxes of a dialog in its window, as an operator types into them: letters, a
// number below the box's range, 1e30 and an empty text, each committed as Enter commits it.
// Text without a number keeps the value in force and a word beside the box says why (its tool
// tip too). A number out of range is clamped where the box clamps (the box then shows the
// bound, and the word beside it says to what it was set, where the box's range bounded it), or
// refused where it refuses (the value in force stays, and the word says why). "1e30" is read
// whole in every box, also one of whole numbers.

#include <gtest/gtest.h>

#include <QString>
#include <span>
#include <string>

#include "tests/support/NoteBeside.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"
#include "ui/ValueBox.h"

namespace qv::test {

struct BoxWalk {
    int box;
    const char* below;       // a number below the box's range
    const char* belowShown;  // the box's text after it (blanks aside); null: refused
    const char* hugeShown;   // the same after 1e30 (and 1e300)
    // The model bounds the number by a rule of its own, without a word (the box's range is
    // wider).
    bool boundByModel = false;
};

// The word beside a box, as the window shows it: empty when none is in sight.
inline std::string noteBeside(ui::ModelessConfigDialog& dialog, int id) {
    QWidget* box = dialog.control(id);
    return box ? noteBeside(*box).value_or(QString()).toStdString() : std::string();
}

// Types `text` into box `id` and commits it as Enter does; returns the box's text, trimmed.
inline std::string typeInto(ui::ModelessConfigDialog& dialog, int id, const char* text) {
    auto* box = qobject_cast<ui::ValueBox*>(dialog.control(id));
    if (!box) {
        ADD_FAILURE() << "no value box " << id;
        return {};
    }
    box->setText(QString::fromUtf8(text));
    box->setModified(true);
    box->commit();
    return box->text().trimmed().toStdString();
}

inline std::string boxToolTip(ui::ModelessConfigDialog& dialog, int id) {
    QWidget* box = dialog.control(id);
    return box ? box->toolTip().toStdString() : std::string();
}

// A printed number as its value (a text that is not one as itself).
inline std::string samePrint(const std::string& text) {
    bool number = false;
    const double value = QString::fromStdString(text).toDouble(&number);
    return number ? QString::number(value, 'g', 12).toStdString() : text;
}

inline void walkBoxes(ui::ModelessConfigDialog& dialog, std::span<const BoxWalk> rows) {
    auto shown = [&](int id) {
        auto* box = qobject_cast<ui::ValueBox*>(dialog.control(id));
        return box ? box->text().trimmed().toStdString() : std::string();
    };
    // The entry is refused: the value in force is shown again and the tool tip begins with why.
    // The entry is refused: the value in force is shown again (its print after a commit may
    // have other decimals than the first print) and the tool tip begins with why.
    auto refused = [&](int id, const char* typed, const std::string& why) {
        const std::string before = shown(id);
        const std::string after = typeInto(dialog, id, typed);
        EXPECT_EQ(samePrint(after), samePrint(before)) << "box " << id << " typed '" << typed << "'";
        const std::optional<std::string> refusal = dialog.model().refusal(id);
        EXPECT_TRUE(refusal && refusal->starts_with(why))
            << "box " << id << " typed '" << typed << "'";
        EXPECT_TRUE(boxToolTip(dialog, id).starts_with(why))
            << "box " << id << " typed '" << typed << "'";
        EXPECT_TRUE(noteBeside(dialog, id).starts_with(why))
            << "box " << id << " typed '" << typed << "': '" << noteBeside(dialog, id) << "'";
    };
    // Taken: bounded to the box's range, where it bounds, with a word saying to what.
    auto taken = [&](const BoxWalk& row, const char* typed, const char* expected) {
        const int id = row.box;
        EXPECT_EQ(typeInto(dialog, id, typed), expected)
            << "box " << id << " typed '" << typed << "'";
        EXPECT_FALSE(dialog.model().refusal(id)) << "box " << id << " typed '" << typed << "'";
        const std::string note = noteBeside(dialog, id);
        if (row.boundByModel) {
            EXPECT_EQ(note, "") << "box " << id << " typed '" << typed << "'";
        } else {
            EXPECT_TRUE((note.starts_with("Outside ") || note.starts_with("Below ") ||
                         note.starts_with("Above ")) &&
                        note.find(": set to ") != std::string::npos)
                << "box " << id << " typed '" << typed << "': '" << note << "'";
        }
    };
    for (const BoxWalk& row : rows) {
        ASSERT_NE(qobject_cast<ui::ValueBox*>(dialog.control(row.box)), nullptr) << row.box;
        ASSERT_TRUE(dialog.control(row.box)->isEnabled()) << row.box;
        refused(row.box, "abc", ui::FormModel::kNotANumber);
        refused(row.box, "", ui::FormModel::kNotANumber);
        if (row.belowShown)
            taken(row, row.below, row.belowShown);
        else
            refused(row.box, row.below, "Outside ");
        // 1e30, and a number no float holds (a conversion must not overflow on the way).
        for (const char* huge : {"1e30", "1e300"}) {
            if (row.hugeShown)
                taken(row, huge, row.hugeShown);
            else
                refused(row.box, huge, "Outside ");
        }
    }
}

}  // namespace qv::test
