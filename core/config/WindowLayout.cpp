/*
 * Reads the window layout from a profile, filling in defaults, and writes the live layout back.
 * Reading first works out a default for the main frame and each floating frame from the screen
 * size, the waterfall arrangement and the display layout, then hands it to the placement reader as
 * the fallback. Writing uses the same section and key names, held in tables indexed by window
 * number, so both directions must change together. Nothing is kept between calls.
 */
#include "core/config/WindowLayout.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/settings/ProfileSection.h"
#include "common/settings/ScreenArrangement.h"
#include "common/settings/WindowPlacement.h"

namespace qv::config {

using settings::ProfileSection;
using settings::readPlacement;
using settings::writePlacement;

namespace {

// These names are the section names in the configuration file, so changing one loses the
// placements already stored under it. The position in the table is the window's index in
// bathyWindows.
constexpr std::string_view kBathySections[kBathyWindowCount] = {
    "InterferometryPosition", "BinningPosition", "SeafloorPosition", "BathyParametersPosition",
    "AdvBathyParametersPosition"};
// The index is cast to FloatingFrame when defaults are chosen, so the order must follow that
// enumeration.
constexpr std::string_view kFloatingSections[kFloatingFrameCount] = {
    "MTFloatingWaterfallPosition",  "LFloatingWaterfallPosition",
    "HFloatingWaterfallPosition",   "VHFloatingWaterfallPosition",
    "SB0FloatingWaterfallPosition", "SB1FloatingWaterfallPosition"};
// Each prefix is joined to a suffix to form a key, such as cableCounterActive or
// cableCounterRectLeft.
constexpr std::string_view kReadoutPrefixes[kFloatingReadoutCount] = {
    "cableCounter", "floatingAltitude", "floatingDepth",
    "floatingIce",  "floatingWaterDepth", "floatingPitchRoll"};

// All are 1100 by 300. The first five are staggered by 5 across and 10 down so that they do not
// hide one another completely; the last repeats the first.
constexpr LayoutRect kFixedFloatingRects[kFloatingFrameCount] = {
    {25, 50, 1125, 350}, {30, 60, 1130, 360}, {35, 70, 1135, 370},
    {40, 80, 1140, 380}, {45, 90, 1145, 390}, {25, 50, 1125, 350}};

// Any non-zero number counts as true, so a stored 2 reads as set.
bool readFlag(ProfileSection& section, std::string_view key, bool defaultValue) {
    return section.readInt(key, defaultValue ? 1 : 0) != 0;
}

// Writes "visible" and, for a present window, its placement.
void writeOptionalWindow(const settings::Profile& profile, std::string_view sectionName,
                         const std::optional<WindowPlacementRecord>& placement) {
    ProfileSection section(profile, sectionName);
    section.writeInt("visible", placement ? 1 : 0);
    // For an absent window only the visible key is written; no placement is written in its stead.
    if (placement) writePlacement(section, *placement);
}

// The fixed rectangle of a frame; a value outside the enumeration (a cast from a stored
// number) gets the first frame's rather than a read past the table.
LayoutRect fixedFloatingRect(FloatingFrame frame) {
    // The unsigned cast turns a negative value into a very large one, so a single comparison
    // covers both ends of the range.
    const auto index = static_cast<unsigned>(frame);
    return index < static_cast<unsigned>(kFloatingFrameCount) ? kFixedFloatingRects[index] : kFixedFloatingRects[0];
}

// Screen-based rectangles need a known screen size and a positive arrangement; otherwise the fixed
// sizes are used.
bool fitsScreen(const LayoutInputs& inputs) {
    return inputs.screenWidth > 0 && inputs.screenHeight > 0 && inputs.waterfallArrangement > 0;
}

LayoutRect layoutRect(const settings::ScreenRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

LayoutRect defaultFloatingRect(FloatingFrame frame, const LayoutInputs& inputs) {
    // SB1 takes its fixed rectangle on every screen, as no part of the screen arrangement is
    // assigned to it here.
    if (!fitsScreen(inputs) || frame == FloatingFrame::SB1) return fixedFloatingRect(frame);
    const settings::ScreenArrangement a = settings::screenArrangement(inputs.screenWidth, inputs.screenHeight);
    switch (frame) {
    case FloatingFrame::MT: return layoutRect(a.motionTolerant);
    case FloatingFrame::L: return layoutRect(a.lowFrequency);
    case FloatingFrame::H: return layoutRect(a.highFrequency);
    case FloatingFrame::VH: return layoutRect(a.veryHighFrequency);
    case FloatingFrame::SB0: return layoutRect(a.subBottom);
    case FloatingFrame::SB1: break;
    }
    // A value outside the enumeration also falls through to here and gets the first fixed
    // rectangle.
    return fixedFloatingRect(frame);
}

WindowPlacementRecord defaultMainFramePlacement(const LayoutInputs& inputs) {
    WindowPlacementRecord r;
    // Display layout 8 is tested first and so overrides whatever the waterfall arrangement says.
    if (inputs.displayLayout == 8) {
        r.status = 2;
        r.left = 0, r.top = 0, r.right = 1040, r.bottom = 257;
    } else if (inputs.waterfallArrangement == 0) {
        // Only the status is set; the rectangle keeps the record's own initial values.
        r.status = 3;
    } else {
        r.status = 1;
        // A negative arrangement also gets here, since it is not 0, but fails fitsScreen and takes
        // the constant size at the origin.
        const LayoutRect main = fitsScreen(inputs)
                                    ? layoutRect(settings::screenArrangement(inputs.screenWidth, inputs.screenHeight).mainFrame)
                                    : LayoutRect{0, 0, settings::kMainFrameWidth, settings::kTopBandHeight};
        r.left = main.left, r.top = main.top, r.right = main.right, r.bottom = main.bottom;
    }
    return r;
}

WindowLayout readWindowLayout(const settings::Profile& profile, const LayoutInputs& inputs) {
    WindowLayout layout;
    {
        ProfileSection position(profile, "Position");
        // Without a stored value the main frame starts maximized only when there is no bathymetry
        // frequency.
        layout.maximized = readFlag(position, "maximized", inputs.bathyFrequency == 0);
        layout.specialDisplay = position.readInt("specialDisplay", 0);
        layout.mainFrame = readPlacement(position, defaultMainFramePlacement(inputs));
    }
    for (int i = 0; i < kBathyWindowCount; ++i) {
        ProfileSection section(profile, kBathySections[i]);
        layout.bathyVisible[i] = readFlag(section, "visible", false);
        layout.bathyWindows[i] = readPlacement(section, WindowPlacementRecord{});
    }
    for (int i = 0; i < kFloatingFrameCount; ++i) {
        ProfileSection section(profile, kFloatingSections[i]);
        // Computed per frame even if a placement is stored, because the reader needs it as the
        // fallback.
        const LayoutRect rect = defaultFloatingRect(static_cast<FloatingFrame>(i), inputs);
        WindowPlacementRecord d;
        d.status = i == 0 ? 0 : 1;
        d.left = rect.left, d.top = rect.top, d.right = rect.right, d.bottom = rect.bottom;
        layout.floatingFrames[i] = readPlacement(section, d);
    }
    {
        // All readouts share this one section and are told apart by their key prefix.
        ProfileSection section(profile, "FloatingDataWindowPosition");
        for (int i = 0; i < kFloatingReadoutCount; ++i) {
            const std::string prefix(kReadoutPrefixes[i]);
            FloatingReadoutPlacement& readout = layout.readouts[i];
            readout.active = readFlag(section, prefix + "Active", false);
            readout.rectLeft = section.readInt(prefix + "RectLeft", 0);
            readout.rectTop = section.readInt(prefix + "RectTop", 43);
        }
    }
    {
        ProfileSection general(profile, "General");
        layout.popupKavrin = readFlag(general, "popupKavrin", true);
        layout.externalKavrin = readFlag(general, "externalKavrin", false);
        layout.onePPSWendrik = readFlag(general, "onePPSWendrik", false);
    }
    return layout;
}

// Takes the windows as they are now; a missing one is an empty optional.
void writeWindowLayout(const settings::Profile& profile, const LiveLayout& live) {
    {
        ProfileSection position(profile, "Position");
        position.writeInt("maximized", live.maximized ? 1 : 0);
        writePlacement(position, live.mainFrame);
        position.writeInt("specialDisplay", live.specialDisplay);
    }
    for (int i = 0; i < kBathyWindowCount; ++i)
        writeOptionalWindow(profile, kBathySections[i], live.bathyWindows[i]);
    for (int i = 0; i < kFloatingFrameCount; ++i)
        writeOptionalWindow(profile, kFloatingSections[i], live.floatingFrames[i]);
    {
        ProfileSection section(profile, "FloatingDataWindowPosition");
        for (int i = 0; i < kFloatingReadoutCount; ++i) {
            const std::string prefix(kReadoutPrefixes[i]);
            // A missing readout is written with default values, so its earlier position is
            // overwritten, unlike the optional windows above.
            const FloatingReadoutPlacement readout =
                live.readouts[i].value_or(FloatingReadoutPlacement{});
            section.writeInt(prefix + "Active", readout.active ? 1 : 0);
            section.writeInt(prefix + "RectLeft", readout.rectLeft);
            section.writeInt(prefix + "RectTop", readout.rectTop);
        }
    }
    // These flags go to the General section, where readWindowLayout looks for them, not to
    // Position.
    ProfileSection general(profile, "General");
    general.writeInt("popupKavrin", live.popupKavrin ? 1 : 0);
    general.writeInt("externalKavrin", live.externalKavrin ? 1 : 0);
    general.writeInt("onePPSWendrik", live.onePPSWendrik ? 1 : 0);
}

}  // namespace qv::config
