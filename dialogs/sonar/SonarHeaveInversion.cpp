/*
 * Shows and changes one sonar option through a status line and a check box. Refresh polls the link
 * word and the reported value and redraws when either differs from what it saw last; a click sends
 * 0 or 1 straight to the sonar access. The status helper also serves the other option dialogs.
 */
#include "dialogs/sonar/SonarHeaveInversion.h"

namespace qv {
namespace {

constexpr ui::ToolTipText kToolTips[] = {
    {1, "Close this dialog"},
    {SonarHeaveInversion::kInvert, "Set Sonar Heave Inversion"},
};

}  // namespace

// The link is tested first: word 2 gives "not connected" even with a reported value, while word 3
// without one gives the upgrade text.
const char* sonarOptionStatus(int32_t linkWord, bool reported) {
    if ((linkWord & 1) == 0) return kSonarNotConnected;
    return reported ? "" : kSonarUpgradeRequired;
}

SonarHeaveInversion::SonarHeaveInversion(SonarOptionAccess& sonar) : sonar_(sonar) {
    addControl(kSonarOptionStatus, ui::ControlKind::Text);
    addControl(kInvert, ui::ControlKind::Check, "Invert Sonar Heave Input");
    setToolTips(kToolTips);
}

void SonarHeaveInversion::refresh() {
    const int32_t link = sonar_.commandLinkWord();
    const int32_t value = sonar_.getHeaveInversion();
    if (link == seenLink_ && value == seenValue_) return;
    seenLink_ = link;
    seenValue_ = value;
    const bool known = (link & 1) != 0 && (value == 0 || value == 1);
    member(kSonarOptionStatus).text = sonarOptionStatus(link, known);
    // An unusable value is not copied into the check box, which is hidden in that case.
    if (known) member(kInvert).value = value;
    enable({kInvert}, known);
    show({kInvert}, known);
    updateData(false);
}

void SonarHeaveInversion::onClick(int id) {
    if (id == kInvert) sonar_.setHeaveInversion(member(kInvert).value != 0 ? 1 : 0);
}

ui::FormLayout sonarHeaveInversionLayout() {
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back(ui::LayoutGroup{.rows = {{{.id = kSonarOptionStatus, .stretch = true}},
                                                     {{.id = SonarHeaveInversion::kInvert}}}});
    return layout;
}

}  // namespace qv
