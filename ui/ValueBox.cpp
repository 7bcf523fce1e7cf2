#include "ui/ValueBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "common/text/OperatorNumber.h"

namespace qv::ui {

ValueBox::ValueBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ValueBox::setInteger(int64_t min, int64_t max, IntegerCommit commit) {
    kind_ = Kind::Integer;
    intMin_ = std::min(min, max);
    intMax_ = std::max(min, max);
    integerCommit_ = std::move(commit);
    realCommit_ = {};
}

void ValueBox::setReal(double min, double max, RealCommit commit) {
    kind_ = Kind::Real;
    realMin_ = std::min(min, max);
    realMax_ = std::max(min, max);
    realCommit_ = std::move(commit);
    integerCommit_ = {};
}

void ValueBox::showText(const QString& text) {
    shown_ = text;
    setText(text);  // clears the modified flag
}

std::optional<int64_t> ValueBox::readInteger(std::string_view text) {
    return readOperatorInteger(text);
}

std::optional<double> ValueBox::readReal(std::string_view text) {
    return readOperatorReal(text);
}

void ValueBox::setDigitsOnly(bool digitsOnly) {
    digitsOnly_ = digitsOnly;
}

void ValueBox::commit() {
    if (!isModified()) {
        // Nothing typed since the value was shown: leave the value in force alone.
        if (text() != shown_) setText(shown_);
        return;
    }
    const std::string typed = text().toStdString();
    QString after;
    if (kind_ == Kind::Integer) {
        std::optional<int64_t> value = readInteger(typed);
        if (value) value = std::clamp(*value, intMin_, intMax_);
        if (integerCommit_) after = integerCommit_(value);
        else after = value ? QString::number(*value) : shown_;
    } else {
        std::optional<double> value = readReal(typed);
        if (value) value = std::clamp(*value, realMin_, realMax_);
        if (realCommit_) after = realCommit_(value);
        else after = value ? QString::number(*value) : shown_;
    }
    showText(after);
    emit committed(after);
}

void ValueBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // A digits-only box refuses any other character, as the operator types it (what the box
    // shows is the owner's and may hold blanks or a sign).
    if (digitsOnly_ && !typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isDigit()) {
        event->accept();
        return;
    }
    // A full box refuses the character and takes what was typed so far.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !hasSelectedText() && text().size() >= maxLength()) {
        commit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ValueBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The box's own context menu takes the focus for a moment; that is no commit.
    if (event->reason() != Qt::PopupFocusReason) commit();
}

void dropCommits(QWidget& window) {
    for (ValueBox* box : window.findChildren<ValueBox*>()) box->dropCommit();
}

}  // namespace qv::ui
