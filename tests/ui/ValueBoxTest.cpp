// The shared value box: commit on Enter or focus loss, clamping, printing back the value in
// force, restoring on a text that is not a number, and no commit without typing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <vector>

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

TEST(ValueBoxTest, ReadsTheLeadingDecimalNumber) {
    struct Case {
        const char* text;
        std::optional<int64_t> integer;
        std::optional<double> real;
    };
    const Case cases[] = {
        {"42", 42, 42.0},
        {"  -17 dB", -17, -17.0},
        {"+8", 8, 8.0},
        {"050", 50, 50.0},  // leading zeros are decimal, not octal
        {"0x10", 0, 0.0},
        {"12.75", 12, 12.75},
        {".5", std::nullopt, 0.5},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"99999999999999999999999", INT64_MAX, 1e23},
        {"-99999999999999999999999", INT64_MIN, -1e23},
        {"1e999", 1, HUGE_VAL},
        {"1e-999", 1, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueBox::readInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(ValueBox::readReal(c.text), c.real) << c.text;
    }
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
