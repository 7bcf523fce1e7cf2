// Loading and saving the display document's view settings: sections "Motif" (units, grids,
// the displays' sound speed), "Bottom" (bottom and heave markers), "Format" (absolute-depth
// display, side links, palettes) and "Display" (ground display, speed correction, pixel
// display mode).

#include <string>
#include <vector>

#include "common/settings/ProfileSection.h"
#include "core/app/SystemTypeTable.h"
#include "display/document/CSubBottomData.h"

namespace qv {

namespace {

using settings::ProfileSection;

// Key suffixes of the side-scan view channels 0..5.
std::string sideScanKey(std::string stem, int viewChannel) {
    // Channels 0 and 1 have words for suffixes and the others their number: "linked" gives
    // linkedLow, linkedHigh, linked2 and so on. An empty stem yields the bare suffix, which
    // gridChannels relies on.
    if (viewChannel == 0) return stem + "Low";
    if (viewChannel == 1) return stem + "High";
    return stem + std::to_string(viewChannel);
}

// Key suffixes of the sub-bottom channels in the format section.
std::string subBottomKey(const char* stem, int channel) {
    // The second channel is SBC1 here but SB1 in the grid section, so the two sections can't share
    // one helper.
    return std::string(stem) + (channel == 0 ? "SB" : "SBC1");
}

// Pixel display keys follow their own pattern: channel 1 gives PixelDisplay2, while channel 2
// gives PixelDisplayFW2. Loading and saving both call this, which keeps the names in step.
std::string pixelDisplayKey(int viewChannel) {
    if (viewChannel == 0) return "PixelDisplay";
    if (viewChannel == 1) return "PixelDisplay2";
    return "PixelDisplayFW" + std::to_string(viewChannel);
}

// Folds any nonzero number to 1 before it is narrowed to a byte; 256 stored directly in a uint8_t
// would become 0.
uint8_t flag(int32_t value) {
    return value != 0 ? 1 : 0;
}

// The units code of the survey's range units.
int32_t surveyUnits(int32_t rangeUnits) {
    // Codes other than 1 and 2 give 0, the same value UserUnits defaults to.
    switch (rangeUnits) {
        case 1:
            return 2;
        case 2:
            return 4;
        default:
            return 0;
    }
}

// The grid ("Motif") fields of one channel, side-scan or sub-bottom, with its key suffix.
struct GridChannel {
    // The pointers lead into the DisplayState the channel was built from, so a GridChannel must
    // not outlive that state. Writing through them changes the state directly.
    std::string suffix;
    int32_t* units;
    int32_t* horizontalGrid;
    int32_t* verticalGrid;
    uint8_t* horizontalGridOn;
    uint8_t* verticalGridOn;
};

// Works for both side-scan and sub-bottom settings, which are distinct elements of the state but
// share these field names.
template <typename Settings>
GridChannel gridChannel(std::string suffix, Settings& s) {
    return {std::move(suffix),   &s.units,         &s.horizontalGrid, &s.verticalGrid,
            &s.horizontalGridOn, &s.verticalGridOn};
}

// Side-scan view channels 0..5, then sub-bottom channels 0 and 1: the order of the keys.
std::vector<GridChannel> gridChannels(DisplayState& state) {
    // Rebuilt on each load and save, so the pointers always refer to the state in use.
    std::vector<GridChannel> list;
    for (int c = 0; c < DisplayState::kViewChannels; ++c)
        list.push_back(gridChannel(sideScanKey("", c), state.channels[static_cast<size_t>(c)]));
    list.push_back(gridChannel("SB", state.subBottom[0]));
    list.push_back(gridChannel("SB1", state.subBottom[1]));
    return list;
}

// The integer and on/off fields of the grid section, in key order around the sound speed (each
// number held to its row of the table of numeric keys).
struct IntField {
    // The field is a pointer to a member that is itself a pointer, so g.*f.field picks the
    // channel's pointer and one more dereference reaches the value. UserUnits with suffix High
    // leads to the units of state channel 1.
    const char* stem;
    int32_t* GridChannel::*field;
    int32_t defaultValue;
};
// A new row here is both loaded and saved, for all side-scan and sub-bottom channels, without
// further code.
const IntField kIntFields[] = {
    {"UserUnits", &GridChannel::units, 0},
    {"horizontalGrid", &GridChannel::horizontalGrid, 50},
    {"verticalGrid", &GridChannel::verticalGrid, 50},
};
struct FlagField {
    const char* stem;
    uint8_t* GridChannel::*field;
};
// Flags are kept apart from the integers because their targets are bytes and loading folds them
// through flag. Their default is 0, given at the read.
const FlagField kFlagFields[] = {
    {"horizontalGridOn", &GridChannel::horizontalGridOn},
    {"verticalGridOn", &GridChannel::verticalGridOn},
};

}  // namespace

// Reads the sections into the state, then applies the palettes, and lets the survey defaults
// override the result last. The arrangement in waterfallArrangement_ must already be set, because
// it decides which side-scan palettes are applied.
void CSubBottomData::loadSettings() {
    ProfileSection motif(profile_, "Motif");
    const std::vector<GridChannel> grids = gridChannels(state_);
    // The field is the outer loop, so the keys run UserUnitsLow, UserUnitsHigh and onwards through
    // all channels before the first horizontalGrid key.
    for (const IntField& f : kIntFields) {
        for (const GridChannel& g : grids)
            *(g.*f.field) = motif.readIntOrStore(f.stem + g.suffix, f.defaultValue, true);
    }
    state_.waterSoundSpeed = motif.readFloatOrStore("WaterSoundSpeed", 1500.0f, true);
    for (const FlagField& f : kFlagFields) {
        for (const GridChannel& g : grids)
            *(g.*f.field) = flag(motif.readIntOrStore(f.stem + g.suffix, 0, true));
    }

    // The offsets are kept as read, while the two on/off markers are folded to 0 or 1.
    ProfileSection bottom(profile_, "Bottom");
    state_.bottomIndicatorOffset = bottom.readIntOrStore("bottomIndicatorOffset", 0, true);
    state_.bottomIndicator = flag(bottom.readIntOrStore("bottomIndicator", 0, true));
    state_.heaveIndicatorOffset = bottom.readIntOrStore("heaveIndicatorOffset", 0, true);
    state_.heaveIndicator = flag(bottom.readIntOrStore("heaveIndicator", 0, true));

    // Side-scan channels are linked by default, unlike the other switches in these sections, which
    // default to 0.
    ProfileSection format(profile_, "Format");
    for (int c = 0; c < kSubBottomChannels; ++c)
        state_.subBottom[static_cast<size_t>(c)].absoluteDepthDisplay =
            format.readIntOrStore(subBottomKey("absoluteDepthDisplay", c), 0, true);
    for (int c = 0; c < kViewChannels; ++c)
        state_.channels[static_cast<size_t>(c)].linked =
            format.readIntOrStore(sideScanKey("linked", c), 1, true);
    for (int c = 0; c < kViewChannels; ++c)
        sideScanPalettes_[static_cast<size_t>(c)] =
            format.readStringOrStore(sideScanKey("palette", c), kUnsetPalette, true);
    for (int c = 0; c < kSubBottomChannels; ++c)
        subBottomPalettes_[static_cast<size_t>(c)] =
            format.readStringOrStore(subBottomKey("palette", c), kUnsetPalette, true);

    // Only the channels the arrangement shows get their palette; the others keep the loaded
    // name for the next save.
    setSubBottomPalette(0, subBottomPalettes_[0]);
    // All palette names have been read by this point, so applying one channel can't be overwritten
    // by a later read.
    setSubBottomPalette(1, subBottomPalettes_[1]);
    for (int c : sideScanPaletteOrder(waterfallArrangement_))
        setSideScanPalette(c, sideScanPalettes_[static_cast<size_t>(c)]);

    ProfileSection display(profile_, "Display");
    for (int c = 0; c < kViewChannels; ++c)
        state_.channels[static_cast<size_t>(c)].slantRange =
            display.readIntOrStore(sideScanKey("slantRange", c), 0, true);
    for (int c = 0; c < kViewChannels; ++c)
        state_.channels[static_cast<size_t>(c)].speedCorrect =
            display.readIntOrStore(sideScanKey("speedCorrect", c), 0, true);
    for (int c = 0; c < kViewChannels; ++c)
        state_.channels[static_cast<size_t>(c)].pixelDisplay =
            display.readIntOrStore(pixelDisplayKey(c), 2, true);

    // Has to come last, as the survey values replace some just loaded. They go into state_, so the
    // next saveSettings writes them to the profile too unless they have changed again.
    if (systemTypeTraits(systemType_).surveyEdition) applySurveyDefaults();
}

// Lists the side-scan channels whose palettes are applied, in order, for a waterfall arrangement.
// Arrangement 1 gives 3 then 2, and a number outside 0..3 falls back to channel 2 alone, which is
// in each of the lists. The arrays are static so that the returned span stays valid after the
// call.
std::span<const int> CSubBottomData::sideScanPaletteOrder(int arrangement) {
    static constexpr int kOrder0[] = {0, 1, 2};
    static constexpr int kOrder1[] = {3, 2};
    static constexpr int kOrder2[] = {4, 3, 2};
    static constexpr int kOrder3[] = {5, 4, 3, 2};
    static constexpr int kOther[] = {2};
    static constexpr std::span<const int> kOrders[] = {kOrder0, kOrder1, kOrder2, kOrder3};
    if (arrangement < 0 || arrangement >= static_cast<int>(std::size(kOrders))) return kOther;
    return kOrders[arrangement];
}

// Without a source, or when the source has nothing to give, the loaded settings stay as they are.
void CSubBottomData::applySurveyDefaults() {
    if (!surveySource_) return;
    const std::optional<SurveyDisplayDefaults> survey = surveySource_();
    if (!survey) return;
    // Only view channels 0 and 1 are changed, the two that the survey family shows. Range units 2,
    // for example, set both to units code 4.
    for (int c = 0; c < 2; ++c) {
        auto& channel = state_.channels[static_cast<size_t>(c)];
        channel.linked = 0;
        channel.units = surveyUnits(survey->rangeUnits);
        channel.pixelDisplay = 2;
    }
    // An empty file name keeps the palettes that were loaded.
    if (!survey->paletteFile.empty()) {
        setSideScanPalette(0, survey->paletteFile);
        setSideScanPalette(1, survey->paletteFile);
    }
    // The tracking switch is neither read by loadSettings nor written by saveSettings; the bottom
    // marker is both, so its loaded values are replaced here.
    state_.trackingOn = 1;
    state_.bottomIndicator = 1;
    state_.bottomIndicatorOffset = 0;
}

// Mirrors loadSettings section by section, with the same tables and key helpers, so a key added to
// one has to be added to the other. Values are written as they stand in the state, without folding
// or defaults.
void CSubBottomData::saveSettings() {
    ProfileSection motif(profile_, "Motif");
    const std::vector<GridChannel> grids = gridChannels(state_);
    for (const IntField& f : kIntFields) {
        for (const GridChannel& g : grids) motif.writeInt(f.stem + g.suffix, *(g.*f.field));
    }
    motif.writeFloat("WaterSoundSpeed", state_.waterSoundSpeed);
    for (const FlagField& f : kFlagFields) {
        for (const GridChannel& g : grids) motif.writeInt(f.stem + g.suffix, *(g.*f.field));
    }

    ProfileSection bottom(profile_, "Bottom");
    bottom.writeInt("bottomIndicatorOffset", state_.bottomIndicatorOffset);
    bottom.writeInt("bottomIndicator", state_.bottomIndicator);
    bottom.writeInt("heaveIndicatorOffset", state_.heaveIndicatorOffset);
    bottom.writeInt("heaveIndicator", state_.heaveIndicator);

    ProfileSection format(profile_, "Format");
    for (int c = 0; c < kSubBottomChannels; ++c)
        format.writeInt(subBottomKey("absoluteDepthDisplay", c),
                        state_.subBottom[static_cast<size_t>(c)].absoluteDepthDisplay);
    for (int c = 0; c < kViewChannels; ++c)
        format.writeInt(sideScanKey("linked", c), state_.channels[static_cast<size_t>(c)].linked);
    // The names come from the stored arrays and cover all channels, including those the current
    // arrangement doesn't show, so their palettes survive a load and save.
    for (int c = 0; c < kViewChannels; ++c)
        format.writeString(sideScanKey("palette", c), sideScanPalettes_[static_cast<size_t>(c)]);
    for (int c = 0; c < kSubBottomChannels; ++c)
        format.writeString(subBottomKey("palette", c), subBottomPalettes_[static_cast<size_t>(c)]);

    ProfileSection display(profile_, "Display");
    for (int c = 0; c < kViewChannels; ++c)
        display.writeInt(sideScanKey("slantRange", c),
                         state_.channels[static_cast<size_t>(c)].slantRange);
    for (int c = 0; c < kViewChannels; ++c)
        display.writeInt(sideScanKey("speedCorrect", c),
                         state_.channels[static_cast<size_t>(c)].speedCorrect);
    // Uses the special pixel display names rather than sideScanKey, matching the read in
    // loadSettings.
    for (int c = 0; c < kViewChannels; ++c)
        display.writeInt(pixelDisplayKey(c), state_.channels[static_cast<size_t>(c)].pixelDisplay);
}

}  // namespace qv
