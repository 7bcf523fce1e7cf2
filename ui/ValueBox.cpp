#include "ui/ValueBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace qv::ui {

namespace {

// Leading blanks, then an optional sign; returns the rest and whether the sign was '-'.
std::string_view skipBlanksAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

}  // namespace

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
    bool negative = false;
    std::string_view digits = skipBlanksAndSign(text, negative);
    size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') ++n;
    if (n == 0) return std::nullopt;
    // Read as the magnitude, so that the most negative value fits; saturate beyond.
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + n, magnitude);
    (void)end;
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (error == std::errc::result_out_of_range || magnitude > limit) magnitude = limit;
    if (!negative) return static_cast<int64_t>(magnitude);
    return magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

std::optional<double> ValueBox::readReal(std::string_view text) {
    bool negative = false;
    std::string_view rest = skipBlanksAndSign(text, negative);
    // Digits with at most one decimal point, then an optional exponent: no "inf" or "nan".
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error == std::errc::invalid_argument) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: a negative exponent means too small (zero), else too
        // large (clamped by the caller).
        const std::string_view number(rest.data(), static_cast<size_t>(end - rest.data()));
        const size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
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
    // A full box refuses the character and takes what was typed so far.
    const QString typed = event->text();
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

}  // namespace qv::ui
