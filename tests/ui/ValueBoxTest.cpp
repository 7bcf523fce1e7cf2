// The shared value box: commit on Enter or focus loss, clamping, printing back the value in
// force, restoring on a text that is not a number, and no commit without typing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <vector>

#include "ui/FormModel.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv::ui {
namespace {

void loseFocus(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &out);
}

void type(ValueBox& box, const char* text) {
    box.selectAll();
    QTest::keyClicks(&box, QString::fromLatin1(text));
}

// The box reads what the operator types as every reader of operator input does
// (common/text/OperatorNumber.h, whose test holds the table of cases).
TEST(ValueBoxTest, ReadsTheLeadingDecimalNumber) {
    ValueBox box;
    std::vector<std::optional<int64_t>> seen;
    box.setInteger(-600, 600, [&](std::optional<int64_t> v) {
        seen.push_back(v);
        return QStringLiteral("0");
    });
    for (const char* text : {"010", "-12abc", "0x10", "inf"}) {
        box.selectAll();
        QTest::keyClicks(&box, QString::fromLatin1(text));
        QTest::keyClick(&box, Qt::Key_Return);
    }
    EXPECT_EQ(seen, (std::vector<std::optional<int64_t>>{10, -12, 0, std::nullopt}));
    EXPECT_EQ(ValueBox::readReal("12.75"), 12.75);
    EXPECT_EQ(ValueBox::readReal("nan"), std::nullopt);
}

class BoxTest : public ::testing::Test {
protected:
    BoxTest() {
        // The owner keeps the value in force and prints it with a fixed width.
        box.setInteger(-600, 600, [this](std::optional<int64_t> v) {
            seen.push_back(v);
            if (v) inForce = *v;
            return QString::asprintf("%3i", static_cast<int>(inForce));
        });
        box.showText(QStringLiteral("  5"));
    }
    ValueBox box;
    int64_t inForce = 5;
    std::vector<std::optional<int64_t>> seen;
};

TEST_F(BoxTest, EnterCommitsClampedAndPrintsBack) {
    QString signalled;
    QObject::connect(&box, &ValueBox::committed, [&](const QString& t) { signalled = t; });
    type(box, "-700");
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], -600);
    EXPECT_EQ(box.text(), QStringLiteral("-600"));
    EXPECT_EQ(box.shownText(), QStringLiteral("-600"));
    EXPECT_EQ(signalled, QStringLiteral("-600"));
    // A second Enter without typing commits nothing.
    QTest::keyClick(&box, Qt::Key_Enter);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(BoxTest, LettersRestoreTheValueInForce) {
    type(box, "abc");
    loseFocus(&box);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::nullopt);
    EXPECT_EQ(inForce, 5);
    EXPECT_EQ(box.text(), QStringLiteral("  5"));
    // Said beside the box until a number is taken.
    EXPECT_EQ(box.note().toStdString(), FormModel::kNotANumber);
    type(box, "12");
    loseFocus(&box);
    EXPECT_EQ(box.note(), QString());
}

// A whole-number box reads a decimal part and an exponent as part of the number.
TEST_F(BoxTest, AnExponentOrADecimalPartBelongsToTheNumber) {
    for (const char* text : {"1e30", "2.5e2", "-7.5", "12.4 dB"}) {
        type(box, text);
        QTest::keyClick(&box, Qt::Key_Return);
    }
    EXPECT_EQ(seen, (std::vector<std::optional<int64_t>>{600, 250, -8, 12}));
}

TEST_F(BoxTest, FocusLossCommitsOnlyWhatWasTyped) {
    loseFocus(&box);
    EXPECT_TRUE(seen.empty());
    type(box, "12");
    loseFocus(&box, Qt::PopupFocusReason);  // the box's own menu: no commit
    EXPECT_TRUE(seen.empty());
    loseFocus(&box);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(inForce, 12);
    EXPECT_EQ(box.text(), QStringLiteral(" 12"));
}

TEST_F(BoxTest, AFullBoxCommitsWhatWasTypedWhenOneMoreCharacterComes) {
    box.setMaxLength(3);
    type(box, "123");
    EXPECT_TRUE(seen.empty());
    QTest::keyClicks(&box, QStringLiteral("4"));  // refused: the box commits instead
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 123);
    EXPECT_EQ(box.text(), QStringLiteral("123"));
    // Typing over a selection is no overflow.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("9"));
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(box.text(), QStringLiteral("9"));
}

TEST_F(BoxTest, ADigitsOnlyBoxRefusesOtherCharactersAsTheyAreTyped) {
    box.setDigitsOnly(true);
    type(box, "-1a2.5");
    EXPECT_EQ(box.text(), QStringLiteral("125"));
    EXPECT_EQ(box.note().toStdString(), ValueBox::kDigitsOnly) << "a key dropped is said";
    // What the owner shows may hold blanks; typing after them still works.
    box.showText(QStringLiteral(" 15"));
    box.end(false);
    QTest::keyClicks(&box, QStringLiteral("0"));
    QTest::keyClick(&box, Qt::Key_Return);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 150);
    EXPECT_EQ(box.note(), QString()) << "until the next commit";
}

TEST(StepArrowsTest, ReportOnlyTheSignOfAStep) {
    StepArrows arrows;
    std::vector<int> deltas;
    QObject::connect(&arrows, &StepArrows::stepped, [&](int d) { deltas.push_back(d); });
    arrows.upArrow()->click();
    arrows.downArrow()->click();
    QTest::keyClick(&arrows, Qt::Key_Up);
    QTest::keyClick(&arrows, Qt::Key_Down);
    QTest::keyClick(&arrows, Qt::Key_Left);
    EXPECT_EQ(deltas, (std::vector<int>{-1, 1, -1, 1}));
}

TEST(ValueBoxDefaults, WithoutAHandlerTheBoxKeepsTheClampedValue) {
    ValueBox box;
    box.setReal(0.0, 10.0);
    box.showText(QStringLiteral("1"));
    type(box, "25.5");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.text(), QStringLiteral("10"));
    type(box, "x");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.text(), QStringLiteral("10"));
}

}  // namespace
}  // namespace qv::ui
