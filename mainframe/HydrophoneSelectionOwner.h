#pragma once
// What the installed-array selection dialog tells the frame that prompts for it (the main
// frame): its "Done" confirms the selection, and a confirmed switch on the models that wait
// for the sonar's new choice list unsettles it until that list arrives.

namespace qv {

class HydrophoneSelectionOwner {
public:
    // "Done": the selection is confirmed, and settled unless a switch it sent still waits for
    // the sonar's new list.
    virtual void hydrophoneSelectionDone(bool switchPending) = 0;
    virtual void setHydrophoneSelectionSettled(bool settled) = 0;

protected:
    ~HydrophoneSelectionOwner() = default;
};

}  // namespace qv
