#pragma once
// The modeless child windows of the main frame (configuration dialogs, status windows,
// floating readouts, bathymetry displays): the frame opens them, keeps one pointer each, has
// them refresh while they are visible and reload after a configuration was loaded, and
// destroys them. The window's own "Done" (control 1) only tells its owner, which clears the
// window's keep-open flag, and hides it; the owner's next periodic pass destroys it.
//
// A window ends the same way whichever way it is closed: Escape and the close box do what the
// window's own Cancel does where it has one (cancel()), else what its "Done" does, so that
// nothing its "Done" finishes (a calibration told done, a selection confirmed, a value still
// waiting for the sonar) is left half done. A value box still being typed into is committed
// first, as clicking "Done" commits it. The title bar has a close box only where the window
// asks for one (setCloseBox): most windows are ended by their "Done". A window is never
// narrower than its title bar needs (ui::keepTitleWhole).
//
// User-interface thread only.

#include <QDialog>

namespace qv::ui {

class ChildWindow;

// The frame side: told when a window's own "Done" or close ends it.
class ChildWindowOwner {
public:
    virtual ~ChildWindowOwner() = default;
    virtual void childWindowDone(ChildWindow& window) = 0;
};

class ChildWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDoneControlId = 1;

    explicit ChildWindow(QWidget* parent = nullptr);
    ~ChildWindow() override;

    // Stores the owning frame; called right after construction, before the window is shown.
    virtual void setOwner(ChildWindowOwner* owner) { owner_ = owner; }
    ChildWindowOwner* owner() const { return owner_; }

    // Brings the visible window up to date with the settings and state it shows (a bathymetry
    // display paints here).
    virtual void refresh() {}
    // Fills every control from the settings again (after a configuration was loaded).
    virtual void loadControls() {}
    // The floating readouts' reload in place of loadControls: reprints the value.
    virtual void updateText() {}

    // "Done": the owner clears the keep-open flag, then the window hides.
    void accept() override;
    // Escape: the window's ending by key (cancel(), after the box being typed into commits).
    void reject() final;

    // Whether the title bar has a close box.
    bool hasCloseBox() const { return (windowFlags() & Qt::WindowCloseButtonHint) != 0; }

protected:
    // The close box (or the window manager's close): as Escape.
    void closeEvent(QCloseEvent* event) override;
    // What Escape and the close box do: the window's own Cancel; without one, its "Done".
    virtual void cancel() { accept(); }
    // The Cancel of a window that is only put aside: hidden, its keep-open flag left set, until
    // its command closes it.
    void hideKeepingOpen() { QDialog::reject(); }
    // A close box in the title bar (a window ended by it), or none (the title alone).
    void setCloseBox(bool shown);
    // Commits the value box being typed into, as the focus leaving it would.
    void commitTypedValue();

private:
    void endByKeyOrCloseBox();

    ChildWindowOwner* owner_ = nullptr;
};

}  // namespace qv::ui
