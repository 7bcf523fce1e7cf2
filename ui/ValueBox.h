#pragma once
// The one-line value box of every toolbar, page and dialog: the operator types a number, and
// the value is committed when Enter is pressed or the box loses the focus. The box reads the
// leading number of the text (decimal; leading blanks and a sign allowed, anything after the
// number ignored), clamps it to its range and hands it to its owner's commit handler, which
// applies it and returns the text of the value now in force; the box prints that back. A text
// that is not a number is handed over as "no value": the handler (or, without one, the box)
// restores the last value shown and nothing changes.
//
// A box that is full (maxLength) commits like Enter when one more character is typed, which
// it refuses.
//
// A text that holds no number is refused with a word beside the box (ui::EntryNote), which
// stays until the next entry the box takes; its owner may say more or other (setNote), as the
// forms do with their model's rule. A character a digits-only box does not take is said there
// too.
//
// A commit happens only when the operator changed the text since the box last showed a value:
// entering and leaving the box changes nothing, even where the shown text is a rounded
// form of the value in force. Enter is taken by the box (it does not press a dialog's default
// button). Values shown by the owner (showText) are not commits.

#include <QLineEdit>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qv::ui {

class EntryNote;

class ValueBox : public QLineEdit {
    Q_OBJECT

public:
    // The value read and clamped, or nothing when the text holds no number; returns the text
    // to show afterwards.
    using IntegerCommit = std::function<QString(std::optional<int64_t> value)>;
    using RealCommit = std::function<QString(std::optional<double> value)>;

    explicit ValueBox(QWidget* parent = nullptr);

    // An integer box clamping to min..max.
    void setInteger(int64_t min, int64_t max, IntegerCommit commit = {});
    // A real box clamping to min..max.
    void setReal(double min, double max, RealCommit commit = {});

    // Forgets the commit handler (an owner going away): a later commit only shows the value.
    void dropCommit() {
        integerCommit_ = {};
        realCommit_ = {};
    }
    // Only digits can be typed (no sign, no point); pasted text is read as any other.
    void setDigitsOnly(bool digitsOnly);
    bool digitsOnly() const { return digitsOnly_; }

    // Shows a value in force without committing it; the text restored after a text that is not
    // a number.
    void showText(const QString& text);
    QString shownText() const { return shown_; }

    // Commits the text now, as Enter does (only when it was changed since last shown).
    void commit();

    // The owner's word shown beside the box (empty: none), until the owner changes it or the
    // next commit (set before the commit handler runs, which may set another). A character a
    // digits-only box refused is said there instead, until the next commit.
    void setNote(const QString& text);
    // The word in sight beside the box (empty: none).
    QString note() const;
    static constexpr const char* kDigitsOnly = "Only digits can be typed here";

    // The leading decimal integer (saturated to the 64-bit range) or real number of a text:
    // the one reading of operator input (common/text/OperatorNumber.h).
    static std::optional<int64_t> readInteger(std::string_view text);
    static std::optional<double> readReal(std::string_view text);

signals:
    // After every commit, with the text now shown.
    void committed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Kind { Integer, Real };

    Kind kind_ = Kind::Integer;
    int64_t intMin_ = INT64_MIN;
    int64_t intMax_ = INT64_MAX;
    double realMin_ = 0;
    double realMax_ = 0;
    IntegerCommit integerCommit_;
    RealCommit realCommit_;
    QString shown_;
    bool digitsOnly_ = false;
    void showNote();

    QPointer<EntryNote> note_;
    QString ownerNote_;
    QString typingNote_;
};

// A window that goes loses the focus only after its own part is gone: the box that had it
// would commit into an owner that is no longer there. The window's destructor calls this.
void dropCommits(QWidget& window);

}  // namespace qv::ui
