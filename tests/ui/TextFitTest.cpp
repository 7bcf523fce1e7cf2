// Texts kept whole by the form framework: a list filled or refilled after its window was shown
// is as wide as its longest item needs, and a window is as wide as its title bar needs, without
// narrowing a window its own code made wider.
#include <gtest/gtest.h>

#include <QComboBox>
#include <string>
#include <vector>

#include "tests/support/WholeTexts.h"
#include "ui/ChildWindow.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"

namespace qv::ui {
namespace {

constexpr int kList = 10;

// One list beside a short label, filled by the first refresh with `items`.
class ListModel final : public FormModel {
public:
    explicit ListModel(std::vector<std::string> first) : items(std::move(first)) {
        addControl(11, ControlKind::Label, "Master:");
        addList(kList);
    }
    void fillLists() override { member(kList).items = items; }
    std::vector<std::string> items;
};

const FormLayout& listLayout() {
    static const FormLayout kLayout{{{0, {}, {{{11, {}}, {kList, {}}}}}}, true};
    return kLayout;
}

class ListDialog final : public ModelessConfigDialog {
public:
    ListDialog(std::vector<std::string> items, std::string_view title)
        : ModelessConfigDialog(std::make_unique<ListModel>(std::move(items)), listLayout(), {title, "list"}) {}
    QComboBox& list() const { return *qobject_cast<QComboBox*>(control(kList)); }
    ListModel& m() const { return static_cast<ListModel&>(model()); }
};

TEST(TextFit, AListFilledOrRefilledAfterItsWindowShowsIsAsWideAsItsLongestItem) {
    struct Case {
        const char* what;
        std::vector<std::string> first;
        std::vector<std::string> refill;  // empty: not refilled
    };
    for (const Case& c : {Case{"filled once", {" SideScan High", " SideScan Low", " Sub-Bottom"}, {}},
                          Case{"refilled longer", {"CW"}, {"CW 100 kHz, 1 ms", "FM 400 kHz, 2 pulses"}}}) {
        ListDialog d(c.first, "T");
        d.show();
        test::settleLayouts();
        d.refresh();
        test::settleLayouts();
        EXPECT_GE(d.list().width(), test::widthForItems(d.list())) << c.what;
        if (c.refill.empty()) continue;
        d.m().items = c.refill;
        d.m().fillLists();
        d.refresh();
        test::settleLayouts();
        ASSERT_EQ(d.list().count(), static_cast<int>(c.refill.size())) << c.what;
        EXPECT_GE(d.list().width(), test::widthForItems(d.list())) << c.what;
    }
}

TEST(TextFit, AWindowIsAsWideAsItsTitleAndFollowsALongerOne) {
    ListDialog d({"a"}, "Sonar 1 PPS Input");
    d.show();
    d.refresh();
    test::settleLayouts();
    EXPECT_GE(d.width(), test::leastTitleWidth(d));
    d.setWindowTitle("A much longer title than the window's few controls need");
    test::settleLayouts();
    EXPECT_GE(d.width(), test::leastTitleWidth(d));
    EXPECT_GE(d.minimumWidth(), test::leastTitleWidth(d)) << "the operator cannot cut it either";
}

// A window whose own code fixed its size (a drawn panel) keeps it where the title fits, and
// grows only where it would be cut.
TEST(TextFit, AFixedWindowGrowsOnlyWhereItsTitleWouldBeCut) {
    ChildWindow wide;
    wide.setWindowTitle("Diagnostic Information");
    wide.setFixedSize(600, 200);
    wide.show();
    test::settleLayouts();
    EXPECT_EQ(wide.width(), 600);
    EXPECT_EQ(wide.minimumWidth(), 600);

    ChildWindow narrow;
    narrow.setWindowTitle("Diagnostic Information");
    narrow.setFixedSize(60, 200);
    narrow.show();
    test::settleLayouts();
    EXPECT_GE(narrow.width(), test::leastTitleWidth(narrow));
    EXPECT_EQ(narrow.height(), 200);
}

}  // namespace
}  // namespace qv::ui
