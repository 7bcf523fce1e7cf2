#pragma once
// "Configure Layback", without its window: where the cable out and the towfish depth come
// from, where the towpoint sits relative to the antenna and how the layback is obtained. The
// dialog keeps no settings of its own: each list, box and step arrow writes the general
// settings or the navigation settings at once (the towpoint offsets as the offsets dialog
// does: the value in force and the stored value, both counters, one update).
//
// Lengths are stored in metres. On the models whose frame traits say so (the survey edition)
// they are shown and taken in the active survey's units: the cable out, the layback and the
// towpoint's aft and starboard distances in its range units, the manual depth and the
// towpoint height in its depth units; a unit code without a unit counts as metres. Typed
// values are clamped in metres, the step arrows clamp in the units shown.
//
// Each refresh reloads the boxes, the lists' selections and the boxes' enabling when a source
// changed elsewhere (a loaded configuration, the measured cable length).

#include <array>
#include <optional>
#include <string>

#include "dialogs/navigation/NavigationDialogServices.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

namespace laybackctl {
inline constexpr int kCableOutSource = 1097, kCableOut = 1250, kCableOutSpin = 1267;
inline constexpr int kDepthSource = 1251, kDepth = 1252, kDepthSpin = 1268;
inline constexpr int kAft = 1254, kAftSpin = 1271, kStarboard = 1255, kStarboardSpin = 1272, kHeight = 1256,
                     kHeightSpin = 1273;
inline constexpr int kMethod = 1253, kCatenary = 1249, kCatenarySpin = 1269, kLayback = 1258, kLaybackSpin = 1270;
inline constexpr int kMethodText = 1259;
}  // namespace laybackctl

class LaybackConfiguration final : public ui::FormModel {
public:
    // The seven boxes, in this order in `texts`.
    enum Box : size_t { CableOut, Depth, Aft, Starboard, Height, Catenary, Layback, kBoxCount };
    // A box's unit: the survey's range or depth units, or none (the catenary factor).
    enum class Unit { Range, Depth, None };

    explicit LaybackConfiguration(NavigationDialogServices services);

    void loadSettings() override;

    // The text of a layback method (empty for an unknown one).
    static std::string methodText(int method);

    std::array<std::string, kBoxCount> texts;
    std::string method;

private:
    struct Loaded {
        int32_t depthSource = 0, cableOutSource = 0, laybackSource = 0;
        float manualDepth = 0, catenary = 0, manualLayback = 0, cableOut = 0;
        float starboard = 0, aft = 0, height = 0;
        bool operator==(const Loaded&) const = default;
    };
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onSelectItem(int id, int index) override;
    bool storedValuesChanged() const override { return current() != loaded_; }
    void fillLists() override;

    Loaded current() const;
    // The unit code a box is shown in: the active survey's, else metres (0). Asked before any
    // lock is taken.
    int32_t unitCode(Unit unit) const;
    // Box i's text for the values of `values`, in the units shown.
    std::string boxText(size_t i, const Loaded& values) const;
    // Stores a box's value, in metres (the catenary factor as it is).
    void store(size_t box, float value);
    void selectLists();
    void applyEnabling();

    NavigationDialogServices services_;
    bool surveyUnits_ = false;
    Loaded loaded_;
};

ui::FormLayout laybackLayout();

}  // namespace qv
