#include "ui/EntryNote.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolTip>
#include <algorithm>
#include <optional>
#include <array>
#include <vector>

namespace qv::ui {
namespace {

constexpr int kGap = 3;
constexpr int kWidest = 420;

// What the operator reads or works in a window: the note keeps clear of these where it can. A
// label without text counts unless it shows a picture: it is a readout whose value has not come
// yet (a signal meter before the sonar's first reply), and the note must not stand where the
// value will.
bool isControl(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || label->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QMenuBar*>(w);
}

// The room a window made for its notes: its width before the first of them grew it, and the
// width it last grew to. Several notes may grow one window; it gets its width back when the
// last of them goes, unless its width was changed since (by the operator, say).
class NoteRoom final : public QObject {
public:
    explicit NoteRoom(QWidget& window) : QObject(&window) { setObjectName(QStringLiteral("entryNoteRoom")); }

    static NoteRoom* of(QWidget& window) {
        return dynamic_cast<NoteRoom*>(window.findChild<QObject*>(QStringLiteral("entryNoteRoom"),
                                                                  Qt::FindDirectChildrenOnly));
    }

    void grown(EntryNote& note, int widthBefore, int widthAfter) {
        forgetGone();
        if (growers_.isEmpty()) widthFrom_ = widthBefore;
        if (!growers_.contains(&note)) growers_.append(&note);
        widthTo_ = widthAfter;
    }

    // The note needs its room no more; the width the window goes back to, when it does.
    std::optional<int> released(EntryNote& note, int widthNow) {
        growers_.removeAll(&note);
        forgetGone();
        if (!growers_.isEmpty() || widthNow != widthTo_) return std::nullopt;
        return widthFrom_;
    }

private:
    // A note that went with its control while it held room gives no room back itself.
    void forgetGone() { growers_.removeAll(QPointer<EntryNote>()); }

    QList<QPointer<EntryNote>> growers_;
    int widthFrom_ = 0;
    int widthTo_ = 0;
};

}  // namespace

EntryNote::EntryNote(QWidget& control)
    : QLabel(control.window()), control_(&control), window_(control.window()) {
    setObjectName(QStringLiteral("entryNote"));
    // Looks like a tool tip, which is what the operator used to hover for.
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    // The controls under the note still take their clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QLabel::hide();
    control.installEventFilter(this);
    if (window_ && window_ != &control) window_->installEventFilter(this);
    // The note goes with its control.
    connect(&control, &QObject::destroyed, this, &QObject::deleteLater);
}

void EntryNote::giveRoomBack() {
    if (!grewWindow_) return;
    grewWindow_ = false;
    if (!window_) return;
    NoteRoom* room = NoteRoom::of(*window_);
    if (!room) return;
    if (const std::optional<int> width = room->released(*this, window_->width())) {
        placing_ = true;
        window_->resize(*width, window_->height());
        placing_ = false;
    }
}

void EntryNote::stopWatchingNeighbours() {
    for (const QPointer<QWidget>& w : neighbours_)
        if (w) w->removeEventFilter(this);
    neighbours_.clear();
}

void EntryNote::neighbourChanged(const QWidget* neighbour) {
    if (replacing_ || placing_ || !isVisible() || !neighbour->isVisible() || !window_) return;
    const QRect at(neighbour->mapTo(window_, QPoint(0, 0)), neighbour->size());
    if (!at.intersects(geometry())) return;
    // At once, so that no value is ever drawn under the word: a neighbour is shown after its
    // page's layout placed it, and one a layout pass moves later onto the new place sends the
    // note on again.
    replacing_ = true;
    place();
    replacing_ = false;
}

void EntryNote::say(const QString& text) {
    said_ = text;
    setText(text);
    place();
}

bool EntryNote::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == control_ || (watched == window_ && event->type() == QEvent::Resize))
                place();
            else if (event->type() != QEvent::Hide && watched != window_)
                neighbourChanged(static_cast<QWidget*>(watched));
            break;
        default:
            break;
    }
    return QLabel::eventFilter(watched, event);
}

bool EntryNote::mayGrow(const QWidget& window) const {
    // A dialog of its own, not the main window (whose room its own layout shares out) and not a
    // window of a fixed width.
    return window.isWindow() && &window != control_ && !qobject_cast<const QMainWindow*>(&window) &&
           window.minimumWidth() != window.maximumWidth();
}

void EntryNote::place() {
    if (placing_) return;
    if (!control_ || said_.isEmpty() || !control_->isVisible()) {
        stopWatchingNeighbours();
        QLabel::hide();
        // The room made for the note is given back, unless the window changed width since.
        giveRoomBack();
        growths_ = 0;
        return;
    }
    // A control moved into another window takes its note along.
    if (QWidget* window = control_->window(); window != window_) {
        giveRoomBack();
        if (window_) window_->removeEventFilter(this);
        window_ = window;
        setParent(window);
        if (window != control_) window->installEventFilter(this);
    }
    QWidget* window = window_;
    const QRect room = window->rect();
    const QRect anchor(control_->mapTo(window, QPoint(0, 0)), control_->size());

    // One line where it fits, else wrapped at the widest a note may be.
    const bool growable = mayGrow(*window);
    const int frame =
        2 * (frameWidth() + margin()) + contentsMargins().left() + contentsMargins().right();
    const int widest =
        growable ? kWidest : std::max(80, std::min(kWidest, room.width() - 2 * kGap));
    const int width = std::min(fontMetrics().horizontalAdvance(said_) + frame + 2, widest);
    const QSize size(width, std::max(heightForWidth(width), fontMetrics().height() + frame));

    std::vector<QRect> others;
    stopWatchingNeighbours();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == this || w == control_ || control_->isAncestorOf(w) || !isControl(w)) continue;
        // A neighbour out of sight now may show later (a readout its page shows once the sonar
        // first answers) or move under the note by its page's layout: the note watches it.
        // Other notes are kept clear of but not watched: two notes with no free place would
        // send each other on for ever.
        if (!qobject_cast<const EntryNote*>(w)) {
            w->installEventFilter(this);
            neighbours_.emplace_back(w);
        }
        if (w->isVisible()) others.emplace_back(w->mapTo(window, QPoint(0, 0)), w->size());
    }
    auto hit = [&](const QRect& r) -> const QRect* {
        for (const QRect& o : others)
            if (o.intersects(r)) return &o;
        return nullptr;
    };
    auto inRoom = [&](QRect r) {
        if (r.right() > room.right() - kGap) r.moveRight(room.right() - kGap);
        if (r.left() < room.left() + kGap) r.moveLeft(room.left() + kGap);
        return r;
    };

    // Right of the control, past a spin button or a unit beside it (a small control).
    QRect right(QPoint(anchor.right() + 1 + kGap, anchor.center().y() - size.height() / 2), size);
    if (const QRect* beside = hit(right); beside && beside->width() <= 2 * anchor.height())
        right.moveLeft(beside->right() + 1 + kGap);
    // Past the rest of the control's row (a slider beside a box, in a dialog of dense rows). A
    // control right of it that is taller than the row (the scroll bar beside a dialog's rows)
    // is not of the row; room made for the note keeps clear of it.
    QRect rowEnd = right;
    std::vector<QRect> beside;  // controls right of the row, taller than it
    for (const QRect& o : others) {
        if (o.left() <= anchor.right() || o.top() >= anchor.bottom() || o.bottom() <= anchor.top()) continue;
        if (o.center().y() >= anchor.top() && o.center().y() <= anchor.bottom())
            rowEnd.moveLeft(std::max(rowEnd.left(), o.right() + 1 + kGap));
        else
            beside.push_back(o);
    }
    int rightMargin = 0;  // from the controls beside the row to the window's right edge
    for (const QRect& o : beside) rightMargin = std::max(rightMargin, room.right() + 1 - o.left() + kGap);
    // Whether a place meets nothing but the controls beside the row.
    auto clearOfAllBut = [&](const QRect& r, const std::vector<QRect>& allowed) {
        for (const QRect& o : others)
            if (o.intersects(r) && std::find(allowed.begin(), allowed.end(), o) == allowed.end()) return false;
        return true;
    };
    const QRect below = inRoom(QRect(QPoint(anchor.left(), anchor.bottom() + 1 + kGap), size));
    // Straight down past what lies under the control (a button of a toolbar: under the bars).
    QRect lower = below;
    for (const QRect* under = hit(lower); under && lower.bottom() <= room.bottom();
         under = hit(lower))
        lower.moveTop(under->bottom() + 1 + kGap);
    const std::array<QRect, 4> places = {
        right,
        below,
        inRoom(QRect(QPoint(anchor.left(), anchor.top() - kGap - size.height()), size)),
        inRoom(QRect(QPoint(anchor.right() + 1 - size.width(), anchor.bottom() + 1 + kGap), size)),
    };
    auto free = [&](const QRect& r) { return room.contains(r) && !hit(r); };
    QRect chosen;
    for (const QRect& r : places) {
        if (free(r)) {
            chosen = r;
            break;
        }
    }
    // A dialog's row that ends in free space takes the note there.
    if (chosen.isNull() && growable && free(rowEnd)) chosen = rowEnd;
    const QRect& grownInto = hit(right) ? rowEnd : right;
    // A note grows its window at most twice (a scroll bar may come with the first growth): two
    // notes whose places each move the other would otherwise grow it by turns.
    if (chosen.isNull() && growable && !growthFutile_ && growths_ < kMostGrowths && clearOfAllBut(grownInto, beside) &&
        grownInto.top() >= room.top() && grownInto.bottom() <= room.bottom() &&
        grownInto.right() + rightMargin > room.right()) {
        // A dialog makes room beside the box, or past the rest of its row: where its rows end in
        // free space the window grows to the right and its controls stay where they are.
        const QSize before = window->size();
        placing_ = true;
        window->resize(window->width() + grownInto.right() + 1 + kGap + rightMargin - room.right(), window->height());
        placing_ = false;
        const QRect moved(control_->mapTo(window, QPoint(0, 0)), control_->size());
        if (window->width() > room.width() && moved == anchor) {
            ++growths_;
            NoteRoom* shared = NoteRoom::of(*window);
            if (!shared) shared = new NoteRoom(*window);
            shared->grown(*this, before.width(), window->width());
            grewWindow_ = true;
            place();
            return;
        }
        // The control took the room itself (a box that stretches with its window): no use.
        growthFutile_ = true;
        placing_ = true;
        window->resize(before);
        placing_ = false;
    }
    // Further along the control's row, or along the row under or over it: the first free
    // place, so that the word takes room of its own rather than lie over a neighbour's label.
    if (chosen.isNull() && free(rowEnd)) chosen = rowEnd;
    for (const QRect& band : {right, below, places[2]}) {
        if (!chosen.isNull()) break;
        constexpr int kStep = 4;
        for (QRect r = band; r.right() <= room.right() - kGap; r.translate(kStep, 0)) {
            if (free(r)) {
                chosen = r;
                break;
            }
        }
    }
    if (chosen.isNull() && free(lower)) chosen = lower;
    if (chosen.isNull()) {
        // No free place: under the control (above it at the window's foot), over what lies there.
        chosen = below;
        if (!room.contains(chosen)) chosen = places[2];
        if (!room.contains(chosen)) chosen.moveBottom(room.bottom());
    }
    setGeometry(chosen);
    QLabel::show();
    raise();
}

}  // namespace qv::ui
