/*
 * Keeps rows of gain controls in step with the display settings, one display channel to a row. A
 * derived page declares its rows first and then loads them. After that, data runs two ways:
 * refresh compares each channel's record with the copies of what the row last showed and reloads
 * on a difference, while a commit or a spin step goes through the row's ChannelGains and prints
 * the record that call returns. Both ways end in the same printing step, which also updates the
 * copies, so a change made here does not look like a foreign one at the next refresh.
 */
#include "pages/GainRowPage.h"

#include <stdexcept>

#include "common/numeric/SaturatingInt.h"
#include "common/settings/SettingRanges.h"
#include "display/store/DisplaySettings.h"
#include "pages/PageFormat.h"

namespace qv {

GainRowPage::GainRowPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services)
    : ControlBarPage(args, context), services_(services) {}

void GainRowPage::addGainRow(const GainRowSpec& spec) {
    // Tested before anything is declared, because every later read dereferences this pointer
    // without a test of its own.
    if (!services_.displaySettings) throw std::invalid_argument("a gain row needs the display settings");
    const GainRowIds& ids = spec.ids;
    // Each box holds what it takes to the range of its value, and says so beside it.
    auto box = [this](int id, int chars, bool digitsOnly, settings::ValueRange<int32_t> range) {
        ui::FormControl& c = addIntegerBox(id, chars, digitsOnly);
        c.min = range.lo;
        c.max = range.hi;
    };
    box(ids.gain, kSignedBoxChars, false, settings::kDisplayTotalGain);
    addSpin(ids.gainSpin, ids.gain);
    box(ids.tvg, kSignedBoxChars, false, settings::kDisplayTvg);
    addSpin(ids.tvgSpin, ids.tvg);
    box(ids.maxTvg, kMaxTvgChars, true, settings::kDisplayTvgLimit);
    addSpin(ids.maxTvgSpin, ids.maxTvg);
    box(ids.compression, kCompressionChars, true, settings::kDisplayCompression);
    addSpin(ids.compressionSpin, ids.compression);
    // The spin and both totals are declared without a test of their own, so a two-sided row that
    // names a starboard box must name these three as well.
    if (spec.sideScan && ids.starboard != 0) {
        box(ids.starboard, kSignedBoxChars, false, {-ChannelGains::kGainLimit, ChannelGains::kGainLimit});
        addSpin(ids.starboardSpin, ids.starboard);
        addControl(ids.portTotal, ui::ControlKind::Text);
        addControl(ids.starboardTotal, ui::ControlKind::Text);
    }
    if (ids.normalize != 0) addControl(ids.normalize, ui::ControlKind::Button, "Normalize");
    if (ids.normTvg != 0) addControl(ids.normTvg, ui::ControlKind::Button, "Norm TVG");
    // The copies start at zero, not at the record's values. A record that is all zeros would
    // compare equal and refresh would not print it, which is why the first loadSettings has to be
    // called explicitly.
    rows_.push_back(Row{spec, ChannelGains(*services_.displaySettings, spec.displayChannel, spec.sideScan), Shown{}});
}

bool GainRowPage::Shown::differs(const DisplayChannelSettings& s, bool sideScan) const {
    // Floating values by equality too: a NaN never equals, so it counts as a change.
    if (s.Gain != gain || s.Compression != compression || s.TVGLimit != tvgLimit || s.TVG != tvg ||
        s.RefGain0 != referenceGain || s.gainOffset != portOffset)
        return true;
    // A one-sided row never takes copies of the starboard values, so comparing them would report a
    // change whenever the record holds something other than zero there.
    return sideScan && (s.RefGain1 != starboardReference || s.gainOffset2 != starboardOffset);
}

void GainRowPage::loadSettings() {
    for (Row& row : rows_) {
        // One read serves all five fields, so the boxes and the totals of a row come from the same
        // state of the record.
        const DisplayChannelSettings s = services_.displaySettings->getChannel(row.spec.displayChannel);
        for (Field f : {Field::Gain, Field::Tvg, Field::MaxTvg, Field::Compression, Field::Starboard}) show(row, f, s);
    }
    pushPending_ = true;
}

bool GainRowPage::gainRowsDiffer() const {
    for (const Row& row : rows_) {
        if (row.shown.differs(services_.displaySettings->getChannel(row.spec.displayChannel), row.spec.sideScan))
            return true;
    }
    return false;
}

void GainRowPage::greyAutomaticBoxes() {
    for (const Row& row : rows_) {
        const DisplayChannelSettings s = services_.displaySettings->getChannel(row.spec.displayChannel);
        // Only the value 1 counts as automatic. The state is assigned both ways, so the box opens
        // again once the processing lets go of the value.
        member(row.spec.ids.gain).enabled = s.AutoNormalizeOn != 1;
        member(row.spec.ids.tvg).enabled = s.AutoTvgOn != 1;
    }
}

void GainRowPage::refresh() {
    // Any row changed: every row is loaded again.
    if (gainRowsDiffer()) loadSettings();
    // Runs on every refresh, changed or not: the automatic flags are not among the compared
    // values, so a flag that switches alone causes no reload.
    greyAutomaticBoxes();
    pushIfPending();
}

// Finds the row and field a control belongs to, matching spin ids or box ids as the flag says. On
// null the field is left untouched. The pointer goes into the vector of rows, so it holds only
// until another row is added.
GainRowPage::Row* GainRowPage::rowOf(int id, Field* field, bool spin) {
    for (Row& row : rows_) {
        const GainRowIds& ids = row.spec.ids;
        const std::pair<int, Field> controls[] = {
            {spin ? ids.gainSpin : ids.gain, Field::Gain},
            {spin ? ids.tvgSpin : ids.tvg, Field::Tvg},
            {spin ? ids.maxTvgSpin : ids.maxTvg, Field::MaxTvg},
            {spin ? ids.compressionSpin : ids.compression, Field::Compression},
            {spin ? ids.starboardSpin : ids.starboard, Field::Starboard},
        };
        for (const auto& [control, f] : controls) {
            // Zero marks a control the row lacks and must not match an id.
            if (control == 0 || control != id) continue;
            if (f == Field::Starboard && !row.spec.sideScan) return nullptr;
            *field = f;
            return &row;
        }
    }
    return nullptr;
}

// Copies only the values belonging to the printed field. If TVG is committed while compression was
// changed elsewhere, the compression copy stays old and the next refresh still notices.
void GainRowPage::show(Row& row, Field field, const DisplayChannelSettings& s) {
    const GainRowIds& ids = row.spec.ids;
    Shown& shown = row.shown;
    switch (field) {
        case Field::Gain:
            member(ids.gain).text = formatGain(ChannelGains::totalGain(s.Gain, s.RefGain0));
            shown.gain = s.Gain;
            shown.referenceGain = s.RefGain0;
            showTotals(row, s);
            break;
        case Field::Tvg:
            member(ids.tvg).text = formatInt3(s.TVG);
            shown.tvg = s.TVG;
            break;
        case Field::MaxTvg:
            member(ids.maxTvg).text = formatInt3(s.TVGLimit);
            shown.tvgLimit = s.TVGLimit;
            break;
        case Field::Compression:
            member(ids.compression).text = formatInt3(s.Compression);
            shown.compression = s.Compression;
            break;
        case Field::Starboard:
            // loadSettings asks for every field of every row, so rows without a starboard box pass
            // through here and print nothing.
            if (!row.spec.sideScan || ids.starboard == 0) break;
            member(ids.starboard).text = formatInt3(s.gainOffset2);
            shown.starboardOffset = s.gainOffset2;
            showTotals(row, s);
            break;
    }
}

void GainRowPage::showTotals(Row& row, const DisplayChannelSettings& s) {
    const GainRowIds& ids = row.spec.ids;
    if (!row.spec.sideScan || ids.portTotal == 0) return;
    // Each side adds its offset to its own total gain: with a total of 20 and a port offset of -3,
    // the port text shows 17. The starboard side uses its own gain and reference copies.
    member(ids.portTotal).text =
        formatGainTotal(ChannelGains::totalGain(s.Gain, s.RefGain0) + static_cast<float>(s.gainOffset));
    member(ids.starboardTotal).text =
        formatGainTotal(ChannelGains::totalGain(s.Gain2, s.RefGain1) + static_cast<float>(s.gainOffset2));
    Shown& shown = row.shown;
    // Both totals were just printed from this record, so the copies of everything they depend on
    // move together, whichever field led here.
    shown.gain = s.Gain;
    shown.referenceGain = s.RefGain0;
    shown.portOffset = s.gainOffset;
    shown.starboardReference = s.RefGain1;
    shown.starboardOffset = s.gainOffset2;
}

void GainRowPage::onCommitBox(int id, std::optional<double> value) {
    Field field{};
    Row* row = rowOf(id, &field, false);
    if (!row) return;
    ChannelGains& g = row->gains;
    // Text that is no number changes nothing: the value in force is printed back.
    if (!value) return show(*row, field, g.current());
    const auto typed = saturatingInt<int64_t>(*value);
    // What gets printed is the record handed back by the setter, not the typed number, so the box
    // ends up showing the value in force.
    switch (field) {
        case Field::Gain:
            return show(*row, field, g.commitTotalGain(typed));
        case Field::Tvg:
            return show(*row, field, g.setTvg(typed));
        case Field::MaxTvg:
            return show(*row, field, g.setTvgLimit(typed));
        case Field::Compression:
            return show(*row, field, g.setCompression(typed));
        case Field::Starboard:
            return show(*row, field, g.setStarboardOffset(typed));
    }
}

void GainRowPage::onSpin(int id, int delta) {
    Field field{};
    Row* row = rowOf(id, &field, true);
    if (!row) return;
    ChannelGains& g = row->gains;
    if (delta == 0) return show(*row, field, g.current());
    // The up arrow reports a negative change and raises the value.
    const int direction = delta < 0 ? 1 : -1;
    // Only the sign of the change counts: a delta of -3 gives direction 1 and a single step call.
    switch (field) {
        case Field::Gain:
            return show(*row, field, g.stepGain(direction));
        case Field::Tvg:
            return show(*row, field, g.stepTvg(direction));
        case Field::MaxTvg:
            return show(*row, field, g.stepTvgLimit(direction));
        case Field::Compression:
            return show(*row, field, g.stepCompression(direction));
        case Field::Starboard:
            return show(*row, field, g.stepStarboardOffset(direction));
    }
}

void GainRowPage::onClick(int id) {
    // The page prints nothing: the next refresh shows what the request changed, and what the
    // processing made of it.
    for (Row& row : rows_) {
        if (id == row.spec.ids.normalize) return row.gains.normalize();
        if (id == row.spec.ids.normTvg) return row.gains.autoSetTvg();
    }
}

}  // namespace qv
