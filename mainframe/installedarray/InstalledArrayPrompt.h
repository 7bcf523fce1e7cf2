#pragma once
// The installed-array (hydrophone) selection of the main frame. On the models that ask for
// it, the selection dialog opens by itself once the command link is up, until the operator
// confirmed what is installed; transmitting waits until the selection is settled, which a
// switch sent to the sonar undoes until the sonar's next choice list arrives. The
// "Hydrophone &Selection" menu item is offered while the sonar reports more than one array.
//
// The flags it keeps are the frame's (MainFrameState): the transmit command and the displays
// window read them there. User-interface thread only.

#include <cstdint>
#include <functional>

#include "mainframe/HydrophoneSelectionOwner.h"

class QMenu;

namespace qv {

class COkarn2App;
class ChildWindows;
class FrameCommands;
struct MainFrameState;

class InstalledArrayPrompt final : public HydrophoneSelectionOwner {
public:
    struct Sources {
        COkarn2App& app;
        // Whether the sonar command link is connected.
        std::function<bool()> commandLinkUp;
        // The installed-array choices the sonar reports: how many, and the version of the list.
        std::function<int32_t()> arrayChoiceCount;
        std::function<int32_t()> arrayChoicesVersion;
    };

    InstalledArrayPrompt(Sources sources, MainFrameState& state, ChildWindows& children,
                         FrameCommands& commands);

    // The periodic update's part: opens the selection dialog where the model asks for it, the
    // link is up and the selection is not confirmed yet.
    void prompt();
    // Settles a selection that waited for the sonar's new choice list once that list came.
    void checkSettled();

    // --- HydrophoneSelectionOwner ---
    void setHydrophoneSelectionSettled(bool settled) override;
    // The selection dialog's "Done": the selection is confirmed, and settled unless a switch
    // it sent still waits for the sonar's new list.
    void hydrophoneSelectionDone(bool switchPending) override;

    // Offers the menu item in `menu` while the sonar reports more than one array over a
    // connected link, and takes it away when that ends (none: nothing to change).
    void updateMenuItem(QMenu* menu);
    // Adds the item once; takes it away.
    void addMenuItem(QMenu* menu);
    void removeMenuItem(QMenu* menu);

private:
    Sources sources_;
    MainFrameState& state_;
    ChildWindows& children_;
    FrameCommands& commands_;
};

}  // namespace qv
