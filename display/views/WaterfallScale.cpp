#include "display/views/WaterfallScale.h"

#include <cmath>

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
                {static_cast<int>(std::trunc(i * P + X)), static_cast<int>(first + i * step)});
        }
    } else {
        const double count = std::trunc((width - (X + kMargin)) / P) + 1;
        for (int i = 0; i < count; ++i) {
            const double fromNadir = i * P + X;
            if (fromNadir <= kMargin) continue;
            out.ticks.push_back({width - static_cast<int>(std::trunc(fromNadir)),
                                 static_cast<int>(first + i * step)});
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
    ScaleLayout out;
    const int W = in.width;
    double k = 0;
    int rightX = 0;
    switch (in.units) {
        case 0:
            out.unitLabel = "Meters";
            k = 0.0005 * in.soundSpeed;
            rightX = W - 47;
            break;
        case 1:
            out.unitLabel = "MS";
            k = 1;
            rightX = W - 23;
            break;
        case 2:
            out.unitLabel = "Feet";
            k = 0.0005 * in.soundSpeed * kFeetPerMetre;
            rightX = W - 32;
            break;
        case 4:
            out.unitLabel = "Yards";
            k = 0.0005 * in.soundSpeed * kYardsPerMetre;
            rightX = W - 41;
            break;
        default:
            out.unitLabel = "Samples";
            rightX = W - 57;
            break;
    }
    out.unitLabelX = in.side == 1 ? rightX : 4;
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
    ScaleLayout out;
    const int W = in.width;
    double f = 1;
    double fSingle = 1;
    int rightX = 0;
    bool scaled = true;
    switch (in.units) {
        case 2:
            out.unitLabel = "Feet";
            rightX = W - 33;
            f = kFeetPerMetre;
            fSingle = 3.28084f;
            break;
        case 3:
            out.unitLabel = "Samples";
            rightX = W - 60;
            scaled = false;
            break;
        case 4:
            out.unitLabel = "Yards";
            rightX = W - 41;
            f = kYardsPerMetre;
            fSingle = 1.09361f;
            break;
        default:
            out.unitLabel = "Meters";
            rightX = W - 47;
            break;
    }
    out.unitLabelX = in.side == 1 ? rightX : 4;
    if (!scaled || !(in.groundScale > 0) || W - kMargin <= 0) return out;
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

uint32_t bandBackground(int systemType, int channel, uint32_t buttonFace, uint32_t current) {
    const SonarTraits& model = systemTypeTraits(systemType);
    switch (model.scaleBands) {
        case ScaleBands::Classic:
            switch (channel) {
                case 0:
                    return rgb(18, 64, 255);
                case 1:
                    return rgb(244, 255, 40);
                case 2:
                    return rgb(216, 216, 216);
                default:
                    return current;
            }
        case ScaleBands::ButtonFace:
            return buttonFace;
        case ScaleBands::ThreeFrequency:
            switch (channel) {
                case 2:  // the motion-tolerant channel
                    return model.motionTolerantSideScan ? rgb(216, 216, 216) : current;
                case 3:
                    return rgb(32, 32, 255);
                case 4:
                    return rgb(224, 235, 25);
                case 5:
                    return rgb(160, 32, 160);
                default:
                    return current;
            }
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

ChannelLabel channelLabel(int systemType, int side, int kind, bool ground, int width) {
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
