#pragma once
// The modeless child windows of the main frame (configuration dialogs, status windows,
// floating readouts, bathymetry displays): the frame opens them, keeps one pointer each, has
// them refresh while they are visible and reload after a configuration was loaded, and
// destroys them. The window's own "Done" (control 1) or close box only tells its owner, which
// clears the window's keep-open flag, and hides it; the owner's next periodic pass destroys it.
// Escape only hides: the window stays open (hidden) until its command closes it. A window is
// never narrower than its title bar needs (ui::keepTitleWhole).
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
    // Escape: hides; the keep-open flag stays set.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ChildWindowOwner* owner_ = nullptr;
};

}  // namespace qv::ui
