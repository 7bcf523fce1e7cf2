/*
 * Shows the sonar's configurations in a list and sends the one the operator picks back to it.
 * refresh compares the link word and list version with those last seen and reloads only on a
 * change. A pick runs through the confirmation, then switches off every slot, then posts the
 * configuration. Two flags guard this path: confirming_ covers the modal question alone, while
 * switchPending_ lasts until a loaded list marks an active choice or the operator declines.
 */
#include "dialogs/sonar/SonarConfigSelection.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/messages/MessageTypes.h"

namespace qv {
namespace {

constexpr size_t kChoiceTextBytes = 100;
constexpr size_t kChoiceConfigOffset = 100;
constexpr size_t kChoiceConfigBytes = 256;
// The parts of a choice lie end to end: 100 bytes of text and 256 of configuration put the flag at
// 356.
constexpr size_t kChoiceActiveOffset = 356;

constexpr ui::ToolTipText kToolTips[] = {
    {1, "Close this dialog"},
    {SonarConfigSelection::kChoices, "Select an Array Configuration"},
};

bool activeFlag(const ArrayChoice& choice) {
    uint32_t flag = 0;
    // Copied out because the choice is a row of bytes, with no promise that this offset is aligned
    // for a 32-bit read.
    std::memcpy(&flag, choice.data() + kChoiceActiveOffset, sizeof flag);
    return flag != 0;
}

std::string descriptionText(const SonarOptionTraits& traits, bool externalKavrin) {
    // With an external Kavrin this text is passed over, and the survey or array text below is used
    // instead.
    if (traits.transmitterVariants && !externalKavrin)
        return "Select the proper Kavrin model that matches the connected hardware.\n\n\n"
               "The two lightweight variants of this model look alike: the sticker on the sonar head tells "
               "them apart.\n\n\n"
               "Warning:  Choosing the wrong transmitter can damage the sonar system.";
    if (traits.surveyModes)
        return "This control reconfigures the sonar processing to use the Survey Mode specified.";
    return "This control reconfigures the sonar processing to use the bathymetric arrays specified.  Please ensure "
           "that the selection made matches the arrays installed on your system.\n\n"
           "The system will not operate correctly if the wrong arrays are specified.";
}

}  // namespace

std::string arrayChoiceText(const ArrayChoice& choice) {
    const char* text = reinterpret_cast<const char*>(choice.data());
    return std::string(text, ::strnlen(text, kChoiceTextBytes));
}

ArraySwitchTexts arraySwitchTexts(const SonarOptionTraits& traits) {
    if (traits.surveyModes)
        return {"Configure Survey Mode",
                "Changing Survey Mode will cause Sonar to restart to apply the new configuration.  This may require "
                "a restart of Quorvane.  Please confirm the selected configuration before proceeding.",
                "Switch Survey Mode", "Keep Current Survey Mode"};
    return {"Configure Sonar Arrays",
            "Changing sonar arrays will cause Sonar to restart to apply the new configuration.  This may require a "
            "restart of Quorvane.  Please confirm the arrays match the selected configuration before proceeding.",
            "Switch Sonar Arrays", "Use Current Arrays"};
}

std::string_view SonarConfigSelection::caption(const SonarOptionTraits& traits) {
    return traits.surveyModes ? "Select Installed Survey Mode" : "Select Installed Array";
}

SonarConfigSelection::SonarConfigSelection(SonarOptionAccess& sonar, const SonarOptionTraits& traits,
                                           bool externalKavrin, Owner owner, Confirm confirm)
    : sonar_(sonar), traits_(traits), owner_(std::move(owner)), confirm_(std::move(confirm)) {
    addControl(kStatus, ui::ControlKind::Text);
    // A sonar that marks none of its choices as the one in use leaves no item selected: the
    // box says so rather than stand empty.
    addList(kChoices).placeholder = "None marked in use by the sonar";
    addControl(kDescription, ui::ControlKind::Text, descriptionText(traits_, externalKavrin));
    setToolTips(kToolTips);
    // No list has been read yet, so count_ is still -1 and the dialog opens as not connected until
    // the first refresh loads.
    showState();
}

void SonarConfigSelection::loadChoices() {
    ui::FormControl& list = member(kChoices);
    list.items.clear();
    list.value = -1;
    if (!sonar_.commandLinkUp()) {
        // -1 stands for no link and 0 for an empty list; showState words the two differently.
        count_ = -1;
    } else {
        std::array<ArrayChoice, kArrayChoiceMaxEntries> choices{};
        // A negative result is raised to 0, since -1 would read as a lost link.
        count_ = std::max(0, sonar_.getArrayChoices(choices));
        for (int i = 0; i < count_; ++i) {
            list.items.push_back(arrayChoiceText(choices[static_cast<size_t>(i)]));
            // If several choices are marked, the last one wins. If none is, active_ keeps its
            // earlier value and a pending switch stays pending.
            if (activeFlag(choices[static_cast<size_t>(i)])) {
                active_ = i;
                switchPending_ = false;
            }
        }
        // active_ may come from an earlier, longer list: an index of 4 with three choices now
        // leaves nothing selected.
        if (active_ >= 0 && active_ < count_) list.value = active_;
    }
    filled_ = true;
}

void SonarConfigSelection::showState() {
    ui::FormControl& status = member(kStatus);
    const bool choices = count_ > 0;
    status.text = count_ < 0 ? "Sonar Not Connected" : count_ == 0 ? "No Valid Configurations" : "";
    enable({kChoices}, choices);
    show({kChoices}, choices);
}

void SonarConfigSelection::refresh() {
    // The confirmation runs its own loop, which also serves the frame's periodic update: the
    // list stays as the operator chose from it until the answer is in.
    if (confirming_) return;
    const int32_t link = sonar_.commandLinkWord();
    const int32_t version = sonar_.getArrayChoicesVersion();
    if (link != seenLink_ || version != seenVersion_) {
        // Remembered before loading, so a version that moves during the load still differs at the
        // next refresh and loads again.
        seenLink_ = link;
        seenVersion_ = version;
        filled_ = false;
    }
    if (filled_) return;
    loadChoices();
    showState();
    updateData(false);
}

void SonarConfigSelection::onSelectItem(int id, int index) {
    if (id != kChoices) return;
    if (switchPending_ || confirming_) {
        // Ignored until the sonar reports its new list: the list goes on showing the choice sent.
        member(kChoices).value = active_;
        return;
    }
    if (index < 0 || index == active_) return;
    ArrayChoice chosen{};
    // Fetched before the question is asked, so what is sent is the configuration picked, even if
    // the sonar's list changes while the operator decides.
    if (!sonar_.getArrayChoice(index, chosen)) return;
    switchPending_ = true;
    confirming_ = true;
    // Without a confirmation callback the answer counts as no, and nothing is sent.
    const bool confirmed = confirm_ && confirm_();
    confirming_ = false;
    if (!confirmed) {
        switchPending_ = false;
        member(kChoices).value = active_;
        return;
    }
    // Taken as active before the sonar reports back, so a further pick made meanwhile returns the
    // list to this choice.
    active_ = index;
    // Every subsystem stops pinging before the sonar restarts with the new configuration.
    const int slots = sonar_.getSubsystemCount();
    for (int slot = 0; slot < slots; ++slot) sonar_.changeSlot(slot, [](SubsystemConfig& c) { c.SonarOn = 0; });
    if (traits_.switchUnsettles && owner_.unsettle) owner_.unsettle();
    // Just the 256 configuration bytes go out; the text before them and the flag after them stay
    // behind.
    sonar_.post(ArraySelectMessage, CommandSet, 0, 0,
                std::span<const uint8_t>(chosen.data() + kChoiceConfigOffset, kChoiceConfigBytes));
}

void SonarConfigSelection::onDone() {
    if (owner_.done) owner_.done(switchPending_);
}

ui::FormLayout sonarConfigSelectionLayout() {
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back(ui::LayoutGroup{
        .rows = {{{.id = SonarConfigSelection::kStatus, .stretch = true}},
                 {{.id = SonarConfigSelection::kChoices, .stretch = true}},
                 {{.id = SonarConfigSelection::kDescription, .stretch = true}}}});
    return layout;
}

}  // namespace qv
