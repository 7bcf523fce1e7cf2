#pragma once
// Three small windows of the main frame, without their windows:
// - ConfigMotionTolerance ("Motion Tolerant Data"): three radio buttons choosing what the
//   recorder and the topside forwarder make of the motion-tolerant side-scan data
//   ("MotionTolerantProcessing": 1 keep both, 2 replace the side-scan, 0 discard).
// - CableCounter1 ("Cable Counter"): the readout of the cable length and the cable speed the
//   navigation merge keeps in the general settings, "%.2f" each, reprinted whenever either
//   changes.
// - NavigationSourceConfiguration ("Navigation Sources"): thirteen groups of a source and a
//   channel list. Nothing fills the lists and the window changes no setting; the "Heave" pair
//   is disabled.

#include <optional>
#include <string>

#include "dialogs/navigation/NavigationDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

namespace motionctl {
inline constexpr int kKeepBoth = 1778, kReplace = 1779, kDiscard = 1777;
}  // namespace motionctl

namespace cablectl {
inline constexpr int kLength = 1239, kSpeed = 1051;
}  // namespace cablectl

namespace sourcesctl {
inline constexpr int kFirstList = 1097, kLastList = 1122;
inline constexpr int kHeaveSource = 1119, kHeaveChannel = 1120;
}  // namespace sourcesctl

class ConfigMotionTolerance final : public ui::FormModel {
public:
    explicit ConfigMotionTolerance(NavigationDialogServices services);

    void loadSettings() override;

    // The checked radio button: 0 keep both, 1 replace, 2 discard (bound to the group).
    int radioIndex = 0;

private:
    void onClick(int id) override;
    bool storedValuesChanged() const override;

    NavigationDialogServices services_;
    int loadedMode_ = -1;
};

class CableCounter1 final : public ui::FormModel {
public:
    explicit CableCounter1(NavigationDialogServices services);

    // Prints both current values; the main frame's reload after a loaded configuration too.
    void updateText();
    void loadSettings() override { updateText(); }

    std::string lengthText, speedText;

private:
    bool storedValuesChanged() const override;

    NavigationDialogServices services_;
    // -1 at first, so the first refresh prints whatever the values are.
    float shownLength_ = -1.0f, shownSpeed_ = -1.0f;
};

class NavigationSourceConfiguration final : public ui::FormModel {
public:
    NavigationSourceConfiguration();

    void refresh() override;
    void loadSettings() override { pushPending_ = true; }

private:
    bool initialised_ = false;
};

ui::FormLayout motionToleranceLayout();
ui::FormLayout cableCounterLayout();
ui::FormLayout navigationSourcesLayout();

}  // namespace qv
