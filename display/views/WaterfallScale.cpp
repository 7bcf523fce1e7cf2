#include "display/views/WaterfallScale.h"

#include <array>
#include <cmath>
#include <span>

#include "common/numeric/SaturatingInt.h"
#include "core/app/SystemTypeTable.h"

#include "display/views/WaterfallPalette.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

constexpr double kFeetPerMetre = 3.2808399200439453;
constexpr double kYardsPerMetre = 1.0936100482940674;
constexpr int kMargin = 50;  // pixels kept free of ticks at the nadir edge
constexpr int kTickPitch = 60;
constexpr int kMinSpacing = 50;

// Band backgrounds by view channel 0..5; 0 keeps the colour the band has.
using ChannelColours = std::array<uint32_t, 6>;
constexpr ChannelColours kClassicBands{rgb(18, 64, 255), rgb(244, 255, 40), rgb(216, 216, 216),
                                       0, 0, 0};
// The three frequencies of the floating frames, with the motion-tolerant channel 2 or without.
constexpr ChannelColours kMotionBands{0, 0, rgb(216, 216, 216), rgb(32, 32, 255),
                                      rgb(224, 235, 25), rgb(160, 32, 160)};
constexpr ChannelColours kThreeFrequencyBands{0, 0, 0, rgb(32, 32, 255), rgb(224, 235, 25),
                                              rgb(160, 32, 160)};

uint32_t channelColour(const ChannelColours& colours, int channel, uint32_t current) {
    if (channel < 0 || channel >= static_cast<int>(colours.size())) return current;
    const uint32_t colour = colours[static_cast<size_t>(channel)];
    return colour != 0 ? colour : current;
}

// A units code of the band: its label, where a starboard view writes it (pixels from the
// right edge) and the scale units per metre (0: no scale), also as the single-precision
// factor the ground scale's first label is computed with. The last row of a table stands
// for every other code.
struct UnitRow {
    int units;
    std::string_view label;
    int rightMargin;
    double perMetre;
    double perMetreSingle;
};

// Slant range; milliseconds (code 1) are scaled by time, not distance.
constexpr UnitRow kSlantUnits[] = {
    {0, "Meters", 47, 1, 1},
    {1, "MS", 23, 0, 0},
    {2, "Feet", 32, kFeetPerMetre, 0},
    {4, "Yards", 41, kYardsPerMetre, 0},
    {-1, "Samples", 57, 0, 0},
};

constexpr UnitRow kGroundUnits[] = {
    {2, "Feet", 33, kFeetPerMetre, 3.28084f},
    {3, "Samples", 60, 0, 0},
    {4, "Yards", 41, kYardsPerMetre, 1.09361f},
    {-1, "Meters", 47, 1, 1},
};

const UnitRow& unitRow(std::span<const UnitRow> rows, int units) {
    for (const UnitRow& row : rows) {
        if (row.units == units) return row;
    }
    return rows.back();
}

// A layout with its unit label: at the right end of a starboard view, at the left of a port
// view.
ScaleLayout withUnitLabel(const UnitRow& unit, int width, int side) {
    ScaleLayout out;
    out.unitLabel = unit.label;
    out.unitLabelX = side == 1 ? width - unit.rightMargin : 4;
    return out;
}

// Ticks from the first tick offset X and spacing P, counted from the nadir edge.
void placeTicks(ScaleLayout& out, int width, int side, double X, double P, double first,
                double step) {
    if (!(P > 0) || !std::isfinite(P) || !std::isfinite(X)) return;
    const int usable = width - kMargin;
    if (usable <= 0) return;
    if (side == 1) {
        const double count = std::trunc((usable - (X + kMargin)) / P) + 1;
        for (int i = 0; i < count; ++i) {
            out.ticks.push_back(
                {saturatingInt<int>(i * P + X), saturatingInt<int>(first + i * step)});
        }
    } else {
        const double count = std::trunc((width - (X + kMargin)) / P) + 1;
        for (int i = 0; i < count; ++i) {
            const double fromNadir = i * P + X;
            if (fromNadir <= kMargin) continue;
            out.ticks.push_back({saturatingInt<int>(width - std::trunc(fromNadir)),
                                 saturatingInt<int>(first + i * step)});
        }
    }
}

}  // namespace

double niceStep(int tickCount, double range) {
    if (tickCount <= 0) return 1;
    const double s = std::trunc(range / tickCount);
    static constexpr int kSteps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000};
    for (int step : kSteps) {
        if (step >= s) return step;
    }
    return s;
}

ScaleLayout slantScale(const SlantScaleInput& in) {
    const int W = in.width;
    const UnitRow& unit = unitRow(kSlantUnits, in.units);
    ScaleLayout out = withUnitLabel(unit, W, in.side);
    // Scale units per millisecond of two-way time; none for samples.
    const double k = in.units == 1 ? 1.0 : 0.0005 * in.soundSpeed * unit.perMetre;
    const double kdt = k * in.sampleIntervalMs;
    // Without a scale (samples) or a sample interval there is nothing to tick.
    if (!(kdt > 0) || W - kMargin <= 0 || in.zoom <= 0) return out;
    const int T = (W - kMargin) / kTickPitch;
    const bool perSample = in.zoom < 100;
    const double visible = perSample
                               ? static_cast<double>(in.zoom) * (W - kMargin)
                               : (W - kMargin) / static_cast<double>(pixelsPerSample(in.zoom));
    const double G = (static_cast<double>(in.scrollOffset) + in.startSample) * kdt;
    double d = niceStep(T, visible * kdt);
    const double c0 = d * (std::trunc(G / d) + 1);
    double P = d / kdt;
    double X = (c0 - G) / kdt;
    if (perSample) {
        P /= in.zoom;
        X /= in.zoom;
    } else {
        P *= pixelsPerSample(in.zoom);
        X *= pixelsPerSample(in.zoom);
    }
    if (P > 0) {
        while (P < kMinSpacing) {
            P *= 2;
            d *= 2;
        }
    }
    X = std::trunc(X);
    placeTicks(out, W, in.side, X, P, c0, d);
    return out;
}

ScaleLayout groundScale(const GroundScaleInput& in) {
    const int W = in.width;
    const UnitRow& unit = unitRow(kGroundUnits, in.units);
    ScaleLayout out = withUnitLabel(unit, W, in.side);
    const double f = unit.perMetre;
    const double fSingle = unit.perMetreSingle;
    // Without a scale (samples) there is nothing to tick.
    if (!(f > 0) || !(in.groundScale > 0) || W - kMargin <= 0) return out;
    const int T = (W - kMargin) / kTickPitch;
    double step = niceStep(T, in.groundScale * W * f);
    const double first = (1 + std::trunc(in.groundOffset * fSingle / step)) * step;
    const double unitsPerPixel = in.groundScale * f;
    // The first labelled value lies (first - offset) units from the nadir edge; placing it at
    // one undoubled spacing would mislabel every tick whenever the offset is not a multiple
    // of the step.
    const double X = std::trunc((first - in.groundOffset * fSingle) / unitsPerPixel);
    double P = step / unitsPerPixel;
    while (P > 0 && P < kMinSpacing) {
        P *= 2;
        step *= 2;
    }
    placeTicks(out, W, in.side, X, P, first, step);
    return out;
}

uint32_t bandBackground(SystemType systemType, int channel, uint32_t buttonFace, uint32_t current) {
    const SonarTraits& model = systemTypeTraits(systemType);
    switch (model.scaleBands) {
        case ScaleBands::Classic:
            return channelColour(kClassicBands, channel, current);
        case ScaleBands::ButtonFace:
            return buttonFace;
        case ScaleBands::ThreeFrequency:
            return channelColour(model.motionTolerantSideScan ? kMotionBands : kThreeFrequencyBands,
                                 channel, current);
        case ScaleBands::Unchanged:
            break;
    }
    return current;
}

float luminance(uint32_t c) {
    return 0.299f * static_cast<float>(redOf(c)) + 0.587f * static_cast<float>(greenOf(c)) +
           0.114f * static_cast<float>(blueOf(c));
}

uint32_t bandTextColour(uint32_t background, uint32_t buttonText) {
    const float lb = luminance(background);
    if (std::fabs(lb - luminance(buttonText)) <= 100)
        return lb > 100 ? rgb(0, 0, 0) : rgb(255, 255, 255);
    return buttonText;
}

ChannelLabel channelLabel(SystemType systemType, int side, int kind, bool ground, int width) {
    const std::string_view range = ground ? "GR" : "SR";
    switch (systemTypeTraits(systemType).scaleLabels) {
        case ScaleLabels::Classic: {
            if (side == 1) return {range, 4};
            static constexpr std::string_view kKinds[] = {"LF", "HF", "VF", "MT"};
            if (kind >= 2 && kind <= 5) return {kKinds[kind - 2], width - 22};
            return {};
        }
        case ScaleLabels::Multiplexed:
            return side == 1 ? ChannelLabel{range, 4} : ChannelLabel{"MPX", width - 32};
        case ScaleLabels::RangeOnly:
            if (side == 1) return {range, 4};
            return {};
        case ScaleLabels::None:
            break;
    }
    return {};
}

}  // namespace qv
