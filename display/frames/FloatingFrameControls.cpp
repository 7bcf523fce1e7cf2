/*
 * Applies gain and TVG commands to one display channel through a ChannelGains helper and returns
 * the text the toolbar box should show. The values last shown are remembered, and refresh()
 * compares them with the settings so that a box is rewritten only when its value has changed.
 * Channels start at -1, and commands do nothing until assignChannels has accepted one.
 */
#include "display/frames/FloatingFrameControls.h"

#include <cstdio>

#include "display/store/ChannelGains.h"
#include "display/store/DisplaySettings.h"
#include "display/views/DisplayState.h"

namespace qv {

FloatingFrameControls::FloatingFrameControls(DisplaySettings& store, Kind kind)
    : store_(store), kind_(kind) {}

// The two channels are judged separately. For a side-scan frame, (3, 9) stores display channel 3,
// leaves the view channel as it was and returns false.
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
    // The space flag reserves a column for the sign, so 7 gives two blanks and the digit, and 120
    // gives a blank and three digits.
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

// Made afresh for each command, so it follows a later change of display channel.
ChannelGains FloatingFrameControls::gains() const {
    // The frames keep the port and starboard copies alike, as their toolbars always have.
    return ChannelGains(store_, displayChannel_, true);
}

std::optional<std::string> FloatingFrameControls::stepGain(int delta) {
    if (displayChannel_ < 0) return std::nullopt;
    const DisplayChannelSettings s = gains().stepGain(delta);
    // Remembering the stepped gain keeps the next refresh from rewriting the box for a change it
    // already shows.
    shownGain_ = s.Gain;
    return gainText(static_cast<double>(ChannelGains::totalGain(s.Gain, s.RefGain0)));
}

std::optional<std::string> FloatingFrameControls::stepTvg(int delta) {
    if (displayChannel_ < 0) return std::nullopt;
    shownTvg_ = gains().stepTvg(delta).TVG;
    return tvgText(*shownTvg_);
}

std::optional<std::string> FloatingFrameControls::decreaseGain() { return stepGain(-1); }
std::optional<std::string> FloatingFrameControls::increaseGain() { return stepGain(1); }
std::optional<std::string> FloatingFrameControls::decreaseTvg() { return stepTvg(-1); }
std::optional<std::string> FloatingFrameControls::increaseTvg() { return stepTvg(1); }

void FloatingFrameControls::normalizeGain() {
    if (displayChannel_ < 0) return;
    // The remembered gain is left alone on purpose of the comparison in refresh(), which then sees
    // the difference and writes the new text.
    gains().normalize();
}

void FloatingFrameControls::autoSetTvg() {
    if (displayChannel_ < 0) return;
    gains().autoSetTvg();
}

std::optional<std::string> FloatingFrameControls::commitGain(std::optional<int64_t> typed) {
    if (displayChannel_ < 0) return std::nullopt;
    if (typed) {
        const DisplayChannelSettings s = gains().commitTotalGain(*typed);
        shownGain_ = s.Gain;
        return committedGainText(ChannelGains::wholeTotalGain(s.Gain, s.RefGain0));
    }
    const DisplayChannelSettings s = gains().current();
    // Without a number, the typed text is replaced by the gain last shown plus the present
    // reference gain; before anything has been shown, the settings' gain is used.
    const int32_t shown = shownGain_.value_or(s.Gain);
    return committedGainText(ChannelGains::wholeTotalGain(shown, s.RefGain0));
}

std::optional<std::string> FloatingFrameControls::commitTvg(std::optional<int64_t> typed) {
    if (displayChannel_ < 0) return std::nullopt;
    if (typed) shownTvg_ = gains().setTvg(*typed).TVG;
    // After a typed value this is the TVG that setTvg returned, which need not be the number
    // typed.
    return tvgText(shownTvg_.value_or(gains().current().TVG));
}

std::optional<FloatingFrameControls::Refresh> FloatingFrameControls::refresh() {
    if (displayChannel_ < 0) return std::nullopt;
    // A copy taken as one step: the processing may be writing the record.
    const DisplayChannelSettings s = store_.getChannel(displayChannel_);
    Refresh r;
    // The box shows a sum, so a change in either part must rewrite it. With a gain of 10, a
    // reference gain moving from 2 to 5 changes the text from 12 to 15 although the gain has not
    // moved.
    if (!shownGain_ || !shownReferenceGain_ || s.Gain != *shownGain_ ||
        s.RefGain0 != *shownReferenceGain_) {
        shownGain_ = s.Gain;
        shownReferenceGain_ = s.RefGain0;
        r.gainText = gainText(static_cast<double>(static_cast<float>(s.Gain) + s.RefGain0));
    }
    // Set on each refresh, with or without new text. The box is disabled only while automatic
    // normalising holds the value 1.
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
    toggleSpeedCorrection(document->channels[static_cast<size_t>(viewChannel_)]);
    return true;
}

void FloatingFrameControls::toggleSpeedCorrection(WaterfallChannelSettings& channel) {
    if (channel.speedCorrect != 0) {
        channel.speedCorrect = 0;
    } else {
        channel.speedCorrect = 1;
        // Switching on puts both sides back to one row per line; switching off leaves the row
        // counts as they are.
        channel.rowsPerLine = {1, 1};
    }
}

}  // namespace qv
