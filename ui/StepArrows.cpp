/*
 * Stacks two small arrow buttons in one widget and reports both clicks and the Up and Down keys
 * through the single signal stepped, with -1 for up and 1 for down.
 */
#include "ui/StepArrows.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::ui {

StepArrows::StepArrows(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto arrow = [this, layout](Qt::ArrowType type, int delta) {
        auto* button = new QToolButton(this);
        button->setArrowType(type);
        button->setAutoRaise(true);  // hot tracking
        // The focus stays with the outer widget, whose keyPressEvent handles the arrow keys.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this, [this, delta] { emit stepped(delta); });
        layout->addWidget(button);
        return button;
    };
    up_ = arrow(Qt::UpArrow, -1);
    down_ = arrow(Qt::DownArrow, 1);
}

void StepArrows::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        emit stepped(-1);
    } else if (event->key() == Qt::Key_Down) {
        emit stepped(1);
    } else {
        // The base class ignores keys it does not use, so they reach the parent; returning here
        // avoids the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace qv::ui
