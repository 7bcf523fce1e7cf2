#include "ui/ValueBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "common/text/OperatorNumber.h"
#include "ui/EntryNote.h"
#include "ui/FormModel.h"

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
    typingNote_.clear();
    // Text without a number changes nothing, and the operator is told so beside the box; a
    // number taken takes the word back (the handler may say otherwise).
    auto refusedUnlessNumber = [this](bool number) {
        setNote(number ? QString() : QString::fromUtf8(FormModel::kNotANumber));
    };
    if (kind_ == Kind::Integer) {
        std::optional<int64_t> value = readInteger(typed);
        if (value) value = std::clamp(*value, intMin_, intMax_);
        refusedUnlessNumber(value.has_value());
        if (integerCommit_) after = integerCommit_(value);
        else after = value ? QString::number(*value) : shown_;
    } else {
        std::optional<double> value = readReal(typed);
        if (value) value = std::clamp(*value, realMin_, realMax_);
        refusedUnlessNumber(value.has_value());
        if (realCommit_) after = realCommit_(value);
        else after = value ? QString::number(*value) : shown_;
    }
    showText(after);
    emit committed(after);
}

void ValueBox::setNote(const QString& text) {
    ownerNote_ = text;
    showNote();
}

void ValueBox::showNote() {
    // A key refused is the latest thing the operator did: said until the next commit.
    const QString& text = typingNote_.isEmpty() ? ownerNote_ : typingNote_;
    if (text.isEmpty() && !note_) return;
    if (!note_) note_ = new EntryNote(*this);
    // The same word again: the box may have moved since.
    if (note_->said() == text) note_->place();
    else note_->say(text);
}

QString ValueBox::note() const {
    return note_ ? note_->said() : QString();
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
        // Dropped without a word, the key would look lost.
        typingNote_ = QString::fromUtf8(kDigitsOnly);
        showNote();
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
