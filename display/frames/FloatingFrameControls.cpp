#include "display/frames/FloatingFrameControls.h"

#include <algorithm>
#include <cstdio>

#include "display/store/DisplayStore.h"
#include "display/views/DisplayState.h"

namespace qv {

FloatingFrameControls::FloatingFrameControls(DisplayStore& store, Kind kind)
    : store_(store), kind_(kind) {}

bool FloatingFrameControls::assignChannels(unsigned displayChannel, unsigned viewChannel) {
    if (kind_ == Kind::SideScan) {
        if (displayChannel >= 2 && displayChannel <= 5) displayChannel_ = static_cast<int>(displayChannel);
        if (viewChannel > 5) return false;
    } else {
        if (displayChannel <= 1) displayChannel_ = static_cast<int>(displayChannel);
        if (viewChannel > 1) return false;
    }
    viewChannel_ = static_cast<int>(viewChannel);
    return true;
}

std::string FloatingFrameControls::gainText(double totalGain) {
    char text[32];
    std::snprintf(text, sizeof text, "% 3.0f", totalGain);
    return text;
}

std::string FloatingFrameControls::committedGainText(int totalGain) {
    char text[32];
    std::snprintf(text, sizeof text, "% 3i", totalGain);
    return text;
}

std::string FloatingFrameControls::tvgText(int tvg) {
    char text[32];
    std::snprintf(text, sizeof text, "%3i", tvg);
    return text;
}

std::optional<std::string> FloatingFrameControls::stepGain(int delta) {
    if (displayChannel_ < 0) return std::nullopt;
    LockedChannel c = store_.lockChannel(displayChannel_);
    c->Gain = std::clamp(c->Gain + delta, -kGainLimit, kGainLimit);
    c->Gain2 = c->Gain;
    shownGain_ = c->Gain;
    c.markChanged();
    return gainText(static_cast<double>(static_cast<float>(*shownGain_) + c->RefGain0));
}

std::optional<std::string> FloatingFrameControls::stepTvg(int delta) {
    if (displayChannel_ < 0) return std::nullopt;
    LockedChannel c = store_.lockChannel(displayChannel_);
    c->TVG = std::clamp(c->TVG + delta, -kTvgLimit, kTvgLimit);
    c->TVG2 = c->TVG;
    shownTvg_ = c->TVG;
    c.markChanged();
    return tvgText(*shownTvg_);
}

std::optional<std::string> FloatingFrameControls::decreaseGain() { return stepGain(-1); }
std::optional<std::string> FloatingFrameControls::increaseGain() { return stepGain(1); }
std::optional<std::string> FloatingFrameControls::decreaseTvg() { return stepTvg(-1); }
std::optional<std::string> FloatingFrameControls::increaseTvg() { return stepTvg(1); }

void FloatingFrameControls::normalizeGain() {
    if (displayChannel_ < 0) return;
    LockedChannel c = store_.lockChannel(displayChannel_);
    c->normalizeRequest += 1;
    c->Gain = 0;
    c->Gain2 = 0;
    c.markChanged();
}

void FloatingFrameControls::autoSetTvg() {
    if (displayChannel_ < 0) return;
    LockedChannel c = store_.lockChannel(displayChannel_);
    c->autoTvgRequest += 1;
    c.markChanged();
}

std::optional<std::string> FloatingFrameControls::commitGain(std::optional<int64_t> typed) {
    if (displayChannel_ < 0) return std::nullopt;
    LockedChannel c = store_.lockChannel(displayChannel_);
    if (typed) {
        const int64_t value = std::clamp<int64_t>(*typed, -kGainLimit, kGainLimit);
        // The box holds the total gain; the settings keep the user gain.
        const int32_t user = static_cast<int32_t>(static_cast<float>(value) - c->RefGain0);
        shownGain_ = user;
        c->Gain = user;
        c->Gain2 = user;
        c.markChanged();
    }
    const int32_t shown = shownGain_.value_or(c->Gain);
    return committedGainText(static_cast<int>(static_cast<float>(shown) + c->RefGain0));
}

std::optional<std::string> FloatingFrameControls::commitTvg(std::optional<int64_t> typed) {
    if (displayChannel_ < 0) return std::nullopt;
    LockedChannel c = store_.lockChannel(displayChannel_);
    if (typed) {
        const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(*typed, -kTvgLimit, kTvgLimit));
        shownTvg_ = value;
        c->TVG = value;
        c->TVG2 = value;
        c.markChanged();
    }
    return tvgText(shownTvg_.value_or(c->TVG));
}

std::optional<FloatingFrameControls::Refresh> FloatingFrameControls::refresh() {
    if (displayChannel_ < 0) return std::nullopt;
    // A copy taken under the channel lock: the processing may be writing the record.
    const DisplayChannelSettings s = store_.getChannel(displayChannel_);
    Refresh r;
    if (!shownGain_ || !shownReferenceGain_ || s.Gain != *shownGain_ ||
        s.RefGain0 != *shownReferenceGain_) {
        shownGain_ = s.Gain;
        shownReferenceGain_ = s.RefGain0;
        r.gainText = gainText(static_cast<double>(static_cast<float>(s.Gain) + s.RefGain0));
    }
    r.gainEnabled = s.AutoNormalizeOn != 1;
    if (!shownTvg_ || s.TVG != *shownTvg_) {
        shownTvg_ = s.TVG;
        r.tvgText = tvgText(s.TVG);
    }
    r.tvgEnabled = s.AutoTvgOn != 1;
    return r;
}

bool FloatingFrameControls::toggleSpeedCorrection(DisplayState* document) {
    if (kind_ != Kind::SideScan || !document || viewChannel_ < 0 ||
        viewChannel_ >= DisplayState::kViewChannels)
        return false;
    WaterfallChannelSettings& c = document->channels[static_cast<size_t>(viewChannel_)];
    if (c.speedCorrect != 0) {
        c.speedCorrect = 0;
    } else {
        c.speedCorrect = 1;
        c.rowsPerLine = {1, 1};
    }
    return true;
}

}  // namespace qv
