#include "ui/TextFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

namespace qv::ui {
namespace {

// Follows a window's title and layout with its minimum width (see keepTitleWhole).
class TitleWidthKeeper final : public QObject {
public:
    explicit TitleWidthKeeper(QWidget& window) : QObject(&window), window_(window) {
        window_.installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            switch (event->type()) {
                case QEvent::WindowTitleChange:
                case QEvent::Show:
                case QEvent::LayoutRequest:
                case QEvent::FontChange:
                case QEvent::StyleChange:
                    fit();
                    break;
                default:
                    break;
            }
        }
        return false;
    }

private:
    void fit() {
        int need = titleBarWidth(window_);
        if (need == 0) return;
        // A minimum set here replaces the one the layout would set: it holds the layout's too,
        // so the operator still cannot squeeze the controls.
        if (const QLayout* layout = window_.layout()) need = std::max(need, layout->totalMinimumSize().width());
        // A minimum the window's own code set stays: only one set here follows the layout
        // down again (a long word in a status line gone, the window may be as narrow as before).
        const int current = window_.minimumWidth();
        const bool ours = set_ > 0 && current == set_;
        if (need == current || (need < current && !ours)) return;
        if (window_.maximumWidth() < need) window_.setMaximumWidth(need);
        window_.setMinimumWidth(need);
        set_ = need;
    }

    QWidget& window_;
    int set_ = 0;  // the minimum width last set here
};

// Sets the columns of a file dialog's detail view once the dialog shows them.
class FileColumnsKeeper final : public QObject {
public:
    explicit FileColumnsKeeper(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) { dialog_.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) fit();
        return false;
    }

private:
    void fit() {
        auto* tree = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!tree || !tree->header() || tree->header()->count() < 2) return;
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    QFileDialog& dialog_;
};

}  // namespace

void keepFileColumnsWhole(QFileDialog& dialog) {
    new FileColumnsKeeper(dialog);
}

void fitListToItems(QComboBox& list, int indent, int least) {
    if (list.sizeAdjustPolicy() != QComboBox::AdjustToContents) list.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The size hint of a list sized to its contents is measured anew after each change of its
    // items; its minimum size hint is not.
    const int need = std::max(list.sizeHint().width() + indent, least);
    if (list.minimumWidth() != need) list.setMinimumWidth(need);
}

int titleBarWidth(const QWidget& window) {
    const QString title = window.windowTitle();
    if (title.isEmpty()) return 0;
    // The window manager draws the title bar in its own font and theme, which the program
    // cannot ask (and under the offscreen platform there is none). This is a measure on the
    // safe side: the title in the system's title font made bold, as the usual themes draw it,
    // beside the window's icon and three buttons (iconify, maximise, close), each as wide as
    // a title bar is high, and one more such width for the borders and the gaps between them.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), metrics.height());
    return metrics.horizontalAdvance(title) + 5 * bar;
}

void keepTitleWhole(QWidget& window) {
    new TitleWidthKeeper(window);
}

}  // namespace qv::ui
