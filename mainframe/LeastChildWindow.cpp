/*
 * Builds a plain window from a table row, with a label and a default "Done" button whose click
 * goes to accept.
 */
#include "mainframe/LeastChildWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

LeastChildWindow::LeastChildWindow(const ChildRowSpec& spec, QWidget* parent)
    : ChildWindow(parent), row_(spec.row), dialogId_(spec.dialogId) {
    setObjectName(QString::fromLatin1(spec.className.data(), static_cast<qsizetype>(spec.className.size())));
    setWindowTitle(QString::fromLatin1(spec.caption.data(), static_cast<qsizetype>(spec.caption.size())));
    auto* layout = new QVBoxLayout(this);
    // The label reads the title back, so the title has to be set before it.
    auto* label = new QLabel(QStringLiteral("%1 (%2)").arg(windowTitle()).arg(dialogId_), this);
    layout->addWidget(label);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setObjectName(QStringLiteral("done"));
    done_->setProperty("controlId", kDoneControlId);
    done_->setDefault(true);
    layout->addWidget(done_);
    connect(done_, &QPushButton::clicked, this, &LeastChildWindow::accept);
}

void LeastChildWindow::accept() {
    ChildWindow::accept();
    // Comes after the base class's accept; without a callback nothing more happens.
    if (onDone_) onDone_();
}

}  // namespace qv
