// Texts kept whole by the form framework: a list filled or refilled after its window was shown
// is as wide as its longest item needs, and a window is as wide as its title bar needs, without
// narrowing a window its own code made wider.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <QLabel>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/WholeTexts.h"
#include "ui/FileChooser.h"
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

// A path shown by a text that may be cut in the middle: whole while its row has room, its two
// ends around an ellipsis once the window is too narrow, whole again when it widens; its tool
// tip always whole.
TEST(TextFit, APathIsCutInTheMiddleOnlyWhereItsRowHasNoRoom) {
    static constexpr int kPath = 20;
    class PathModel final : public FormModel {
    public:
        PathModel() {
            addControl(kPath, ControlKind::Text);
            member(kPath).elideMiddle = true;
            member(kPath).text = "/srv/survey-2026-harbour-approaches/line-records/20261215190307.okd + L.xtf + .xtf";
        }
    };
    static const FormLayout kLayout{{{0, {}, {{{kPath, {}, true}}}}}, true};
    ModelessConfigDialog d(std::make_unique<PathModel>(), kLayout, {"Paths", "paths"});
    const QString whole = QString::fromStdString(d.model().find(kPath)->text);
    auto* path = qobject_cast<QLabel*>(d.control(kPath));
    ASSERT_NE(path, nullptr);
    d.show();
    d.refresh();
    const int wide = path->fontMetrics().horizontalAdvance(whole) + 200;
    d.resize(wide, d.height());
    test::settleLayouts();
    EXPECT_EQ(path->text().toStdString(), whole.toStdString()) << "room enough: " << path->width() << " px";
    EXPECT_EQ(path->toolTip(), whole);

    d.setMinimumWidth(0);
    d.resize(180, d.height());
    test::settleLayouts();
    if (d.width() < path->fontMetrics().horizontalAdvance(whole)) {
        const QString cut = path->text();
        EXPECT_NE(cut, whole);
        EXPECT_TRUE(cut.startsWith(whole.left(2))) << cut.toStdString();
        EXPECT_TRUE(cut.endsWith(whole.right(2))) << cut.toStdString();
        EXPECT_TRUE(cut.contains(QChar(0x2026))) << cut.toStdString();
        EXPECT_LE(path->fontMetrics().horizontalAdvance(cut), path->contentsRect().width());
    } else {
        ADD_FAILURE() << "the window did not narrow (" << d.width() << " px)";
    }
    d.resize(wide, d.height());
    test::settleLayouts();
    EXPECT_EQ(path->text().toStdString(), whole.toStdString());
}

// The program's file chooser in its detail view: the date column is as wide as the dates it
// shows, not cut short.
TEST(TextFit, TheFileChoosersColumnsShowTheirTextsWhole) {
    qv::test::TempDir folder;
    folder.write("20261215190307.okd", "x");
    folder.write("a-rather-longer-line-name-of-a-survey.okd", "x");
    // The toolkit's dialog keeps its column widths among the user's settings: a folder of the
    // test's own, so that no earlier run (or other program) sets them.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(folder.file("settings")));
    QtFileChooser chooser;
    int polls = 0;
    bool seen = false;
    std::vector<std::string> cut;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->setViewMode(QFileDialog::Detail);
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const bool loaded = tree && tree->model() && tree->model()->rowCount(tree->rootIndex()) >= 2;
        if (loaded) {
            // Each column but the name at least as wide as its heading and its widest text.
            seen = true;
            cut.clear();
            QHeaderView* header = tree->header();
            for (int column = 1; column < header->count(); ++column) {
                const QAbstractItemView* view = tree;  // the width its rows ask for
                const int need = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
                if (header->sectionSize(column) < need)
                    cut.push_back(tree->model()->headerData(column, Qt::Horizontal).toString().toStdString() + ": " +
                                  std::to_string(header->sectionSize(column)) + " of " + std::to_string(need) + " px");
            }
        }
        // The layout may take a pass to follow the rows: the verdict at the deadline.
        if ((loaded && cut.empty()) || ++polls > 250) dialog->reject();
    });
    poll.start();
    EXPECT_FALSE(chooser.choose(nullptr, {.title = "Open", .initialFolder = folder.path().string(),
                                          .filters = {{"Data", "*.okd"}}}));
    EXPECT_TRUE(seen) << "the detail view never listed the folder";
    std::string cutColumns;
    for (const std::string& c : cut) cutColumns += c + "; ";
    EXPECT_TRUE(cut.empty()) << cutColumns;
}

}  // namespace
}  // namespace qv::ui
