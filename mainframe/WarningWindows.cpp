/*
 * Builds the modeless warning windows from their table row, with a text picked by that row and a
 * "Done" button that ends the window and then runs the owner's callback.
 */
#include "mainframe/WarningWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Only the three warning rows have a text; another row gives an empty string rather than null, so
// the result can go straight into a QString.
const char* warningText(ChildRow row) {
    switch (row) {
        case ChildRow::FishOutOfWater:
            return "Towfish is above minimum depth for normal operation.\n\nTo protect the system the maximum ping rate "
                   "is reduced.\nThis may reduce along track resolution.";
        case ChildRow::RollWarning: return "No valid roll data.";
        case ChildRow::SoundVelocityWarning: return "No valid sound velocity data.";
        default: return "";
    }
}

WarningWindow::WarningWindow(ChildRow row, std::function<void()> onDone, QWidget* parent)
    : ChildWindow(parent), row_(row), onDone_(std::move(onDone)) {
    const ChildRowSpec& spec = childRowSpec(row);
    // The table's strings are passed with their length, so they need no terminating zero.
    setObjectName(QString::fromLatin1(spec.className.data(), static_cast<qsizetype>(spec.className.size())));
    setWindowTitle(QString::fromLatin1(spec.caption.data(), static_cast<qsizetype>(spec.caption.size())));
    // The evaluation opens a warning while the operator works in another window: it is shown
    // without taking the keyboard from there.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QHBoxLayout(this);
    label_ = new QLabel(QString::fromLatin1(warningText(row)), this);
    layout->addWidget(label_, 1);
    auto* buttons = new QVBoxLayout;
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setObjectName(QStringLiteral("done"));
    done_->setProperty("controlId", kDoneControlId);
    // As the default button, "Done" also answers the Enter key once the window is active.
    done_->setDefault(true);
    buttons->addWidget(done_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(done_, &QPushButton::clicked, this, &WarningWindow::accept);
}

QString WarningWindow::text() const {
    return label_->text();
}

void WarningWindow::accept() {
    ChildWindow::accept();
    // The base class goes first, so the callback finds the window already ended. An empty
    // std::function would throw when called, hence the test.
    if (onDone_) onDone_();
}

}  // namespace qv
