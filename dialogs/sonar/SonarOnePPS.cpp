/*
 * Shows and changes the sonar's one-PPS setting with three radios whose position in kRadios is the
 * value reported and sent. Refresh redraws when the link word or the value has changed, and a
 * click sends the position of its radio. With two choices the third radio stays hidden and the
 * second takes over the falling-edge wording.
 */
#include "dialogs/sonar/SonarOnePPS.h"

namespace qv {
namespace {

constexpr ui::ToolTipText kThreeChoiceTips[] = {
    {1, "Close this dialog"},
    {SonarOnePPS::kDisabled, "Disable Sonar One PPS Handling"},
    {SonarOnePPS::kRising, "Enable One PPS Handling on the Rising Edge"},
    {SonarOnePPS::kFalling, "Enable One PPS Handling on the Falling Edge"},
};
// With two choices kRising carries the falling-edge label, so its tip says the same, although it
// still sends 1.
constexpr ui::ToolTipText kTwoChoiceTips[] = {
    {1, "Close this dialog"},
    {SonarOnePPS::kDisabled, "Disable Sonar One PPS Handling"},
    {SonarOnePPS::kRising, "Enable One PPS Handling on the Falling Edge"},
    {SonarOnePPS::kFalling, "Enable One PPS Handling on the Falling Edge"},
};

// The order is the protocol between refresh and onClick: index 0, 1 or 2 is the sonar's value, so
// reordering would send wrong settings.
constexpr int kRadios[] = {SonarOnePPS::kDisabled, SonarOnePPS::kRising, SonarOnePPS::kFalling};

}  // namespace

SonarOnePPS::SonarOnePPS(SonarOptionAccess& sonar, bool twoChoices) : sonar_(sonar), twoChoices_(twoChoices) {
    addControl(kSonarOptionStatus, ui::ControlKind::Text);
    addControl(kDisabled, ui::ControlKind::Radio, "1 PPS Disabled");
    addControl(kRising, ui::ControlKind::Radio, twoChoices ? "1 PPS Falling Edge" : "1 PPS Rising Edge");
    addControl(kFalling, ui::ControlKind::Radio, "1 PPS Falling Edge");
    setToolTips(twoChoices ? std::span<const ui::ToolTipText>(kTwoChoiceTips) : kThreeChoiceTips);
    if (twoChoices) show({kFalling}, false);
}

void SonarOnePPS::refresh() {
    const int32_t link = sonar_.commandLinkWord();
    const int32_t value = sonar_.getOnePpsEdge();
    if (link == seenLink_ && value == seenValue_) return;
    seenLink_ = link;
    seenValue_ = value;
    const bool known = (link & 1) != 0 && value >= 0 && value <= 2;
    member(kSonarOptionStatus).text = sonarOptionStatus(link, known);
    for (int i = 0; i < 3; ++i) {
        if (known) member(kRadios[i]).value = i == value ? 1 : 0;
        // The two-choice rule is applied again here because this loop shows radios: for a reported
        // 1, kDisabled and kRising appear, kRising is checked and kFalling stays hidden.
        const bool shown = known && !(twoChoices_ && kRadios[i] == kFalling);
        enable({kRadios[i]}, shown);
        show({kRadios[i]}, shown);
    }
    updateData(false);
}

void SonarOnePPS::onClick(int id) {
    for (int i = 0; i < 3; ++i)
        if (id == kRadios[i]) sonar_.setOnePpsEdge(i);
}

ui::FormLayout sonarOnePpsLayout() {
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back(ui::LayoutGroup{.rows = {{{.id = kSonarOptionStatus, .stretch = true}},
                                                     {{.id = SonarOnePPS::kDisabled}},
                                                     {{.id = SonarOnePPS::kRising}},
                                                     {{.id = SonarOnePPS::kFalling}}}});
    return layout;
}

}  // namespace qv
