#pragma once
// Whether a window shows its texts whole: each drop-down list as wide as its longest item
// needs, the window as wide as its title bar needs. Measured independently of the program's
// own sizing: a list by the toolkit's size hint of a twin list that sizes to its contents, a
// title by a lower bound of what a window manager draws (the title in bold and three buttons
// as wide as a line of it is high).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <string>
#include <vector>

namespace qv::test {

// Lets the layouts of every window settle (a list filled asks its window's layout anew, one
// level of nested layouts per round). Only the layouts' requests are handled: the program's
// other events (its timers, the repaint of every window) would make a walk over hundreds of
// windows slow.
inline void settleLayouts() {
    for (int round = 0; round < 8; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The width the list needs to show its longest item whole in its closed box.
inline int widthForItems(const QComboBox& list) {
    QComboBox twin;
    twin.setFont(list.font());
    twin.setIconSize(list.iconSize());
    twin.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i = 0; i < list.count(); ++i) twin.addItem(list.itemIcon(i), list.itemText(i));
    return twin.sizeHint().width();
}

// The lists shown in `root` that are narrower than their items need, one text each (object
// name, longest item, width and need).
inline std::vector<std::string> cutLists(const QWidget& root) {
    std::vector<std::string> cut;
    for (const QComboBox* list : root.findChildren<QComboBox*>()) {
        if (!list->isVisibleTo(&root) || list->count() == 0) continue;
        const int need = widthForItems(*list);
        if (list->width() >= need) continue;
        QString longest;
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i).size() > longest.size()) longest = list->itemText(i);
        cut.push_back("list " + list->objectName().toStdString() + " \"" + longest.toStdString() + "\" " +
                      std::to_string(list->width()) + " < " + std::to_string(need));
    }
    return cut;
}

// The least width a window manager's title bar needs for the window's title.
inline int leastTitleWidth(const QWidget& window) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(window.windowTitle()) + 3 * metrics.height();
}

// Once the layouts settled: every list shown in the window whole, and its title when `titled`
// (a page of the control bar has none of its own).
inline void expectWholeTexts(const QWidget& window, const std::string& where, bool titled = true) {
    settleLayouts();
    for (const std::string& cut : cutLists(window)) ADD_FAILURE() << where << ": " << cut;
    if (titled) {
        EXPECT_GE(window.width(), leastTitleWidth(window))
            << where << ": the title \"" << window.windowTitle().toStdString() << "\" is cut";
    }
}

}  // namespace qv::test
