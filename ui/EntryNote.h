#pragma once
// A word the operator reads without hovering: why the last entry into a box was refused, to
// what it was bounded, or why a control is greyed. It stands beside or under the control it
// speaks of, in that control's window, and stays until its owner takes it back (the next
// entry the box accepts). A tool tip is seen only on hover; this is seen at once.
//
// The note lies over the window rather than in its layout, so that it never makes a page or a
// dialog grow or move its controls; it takes no clicks (whatever lies under it still works)
// and is placed where it covers none of the window's other controls when there is such a
// place: right of the control (past a spin button beside it), else under it, else above it;
// in a dialog then past the rest of the control's row (a slider beside a box). A dialog with
// no such place grows to the right, where its rows end in free space, and shrinks back when
// the note goes; elsewhere the note goes further down, past what lies under the control.
// It follows its control: hidden and shown with it, placed again when the control or its
// window moves or changes size, when another control of the window shows or moves under it
// (a readout shown once its first value comes), and whenever its owner asks.
//
// User-interface thread only.

#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>
#include <vector>

namespace qv::ui {

class EntryNote final : public QLabel {
    Q_OBJECT

public:
    // A note for `control`, in the control's window; hidden until it has a text.
    explicit EntryNote(QWidget& control);

    // Shows the text beside the control (empty: the note goes out of sight).
    void say(const QString& text);
    QString said() const { return said_; }
    QWidget* control() const { return control_; }

    // Places the note anew (its owner moved the control by a layout of its own).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayGrow(const QWidget& window) const;
    // This note no longer needs the room its window made for it.
    void giveRoomBack();
    // A control of the window showed, moved or changed size: the note moves off it.
    void neighbourChanged(const QWidget* neighbour);
    void stopWatchingNeighbours();

    QPointer<QWidget> control_;
    QPointer<QWidget> window_;
    QString said_;
    // Whether this note's window grew for it (the room is shared with the window's other
    // notes: the window gets its width back when the last of them goes).
    bool grewWindow_ = false;
    static constexpr int kMostGrowths = 2;
    int growths_ = 0;  // since the note was last out of sight
    bool growthFutile_ = false;  // the control grows with its window
    bool placing_ = false;
    bool replacing_ = false;  // placed again for a neighbour
    std::vector<QPointer<QWidget>> neighbours_;  // the window's controls the note keeps clear of
};

}  // namespace qv::ui
