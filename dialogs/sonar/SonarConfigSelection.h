#pragma once
// "Select Installed Array" ("Select Installed Survey Mode" on the survey-mode sonars): the
// sonar's configurations (up to ten array choices) in a list with the active one selected.
// Choosing another asks for a confirmation (the modal "Configure Sonar Arrays"); confirmed, it
// stops pinging on every subsystem in use and then sends the chosen configuration (message
// 201), after which the sonar restarts and reports a new list. Until a list with an active
// choice arrives, further choices are ignored. The list reloads whenever the command link's
// state or the list's version moves. "Done" confirms the selection to the frame.
//
// User-interface thread only.

#include <functional>
#include <string>

#include "core/app/FrameTraits.h"
#include "dialogs/sonar/SonarOptionAccess.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

class SonarConfigSelection final : public ui::FormModel {
public:
    static constexpr int kStatus = 1649;
    static constexpr int kChoices = 1097;
    static constexpr int kDescription = 1724;

    // The frame's side of the selection.
    struct Owner {
        // "Done": the selection is confirmed; settled too unless a switch is pending.
        std::function<void(bool switchPending)> done;
        // A confirmed switch on the models that wait for the sonar's new list.
        std::function<void()> unsettle;
    };
    // Runs the modal confirmation; true: the operator confirmed (false also when the program's
    // exit ended it).
    using Confirm = std::function<bool()>;

    SonarConfigSelection(SonarOptionAccess& sonar, const SonarOptionTraits& traits, bool externalKavrin, Owner owner,
                         Confirm confirm);

    // The dialog's caption for the model.
    static std::string_view caption(const SonarOptionTraits& traits);

    void refresh() override;
    // Fills the list from the sonar's choices (none while the command link is down).
    void loadChoices();

    int choiceCount() const { return count_; }
    int activeChoice() const { return active_; }
    bool switchPending() const { return switchPending_; }

protected:
    void onSelectItem(int id, int index) override;
    // "Done" (and Escape): the selection is confirmed to the frame.
    void onDone() override;

private:
    void showState();

    SonarOptionAccess& sonar_;
    SonarOptionTraits traits_;
    Owner owner_;
    Confirm confirm_;
    int count_ = -1;
    int active_ = -1;
    bool switchPending_ = false;
    bool filled_ = false;
    bool confirming_ = false;
    int32_t seenLink_ = -1;
    int32_t seenVersion_ = -1;
};

// The text a choice shows: its first 100 bytes, up to the first NUL among them.
std::string arrayChoiceText(const ArrayChoice& choice);

// The confirmation's texts for the model.
struct ArraySwitchTexts {
    std::string_view caption;
    std::string_view text;
    std::string_view switchButton;
    std::string_view keepButton;
};
ArraySwitchTexts arraySwitchTexts(const SonarOptionTraits& traits);

ui::FormLayout sonarConfigSelectionLayout();

}  // namespace qv
