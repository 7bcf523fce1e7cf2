/*
 * Runs the printer pages from one table row per page, which fixes how a printer frequency maps to
 * a display channel and which list the page offers. Operator input goes to the chart printer's
 * edited format, which is then applied, and to the printEnable flag of the printed channel. The
 * other way round, refresh compares those stores with shown_, the values last put on the page, and
 * reloads on a difference. Code that writes a setting therefore also updates shown_, or the next
 * refresh takes the page's own change for one made elsewhere.
 */
#include "pages/PrinterPage.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "core/app/COkarn2App.h"
#include "core/app/FrameTraits.h"
#include "display/store/DisplaySettings.h"
#include "pages/PageFormat.h"
#include "recording/hardcopy/PrinterSettings.h"

namespace qv {

namespace {

using R = PrinterPage;
using P = ControlPageId;

enum class Printed : uint8_t {
    PulseChannel,  // channel `Frequency` (0 or 1), none for another value
    Channel2,
    LowOrHigh,  // channel 2 at 20, else 3
};
enum class Choice : uint8_t { None, Pulse, Frequency };

constexpr ui::ToolTipText kToolTips[] = {
    {R::Gain, "Additional gain to apply in dB [-9.9 - 9.9]"},
    {R::PrinterOn, "Printing enabled when checked"},
    {R::ChannelList, "Select channel to print"},
    {R::FrequencyList, "Select frequency to print"},
};

// The lists' items, their texts as the operator knows them (leading blanks included).
constexpr int kSecondary = 1, kPrimary = 0, kHigh = 21, kLow = 20;

bool dualPulse(SystemType systemType) {
    return frameTraits(systemType).dualPulse;
}

}  // namespace

struct PrinterPage::Spec {
    ControlPageId id;
    Printed printed;
    Choice choice;
};

namespace {

// A row's position here is also its index into the layouts that printerLayout builds, so rows can
// be added or moved without a second list to keep in step.
constexpr PrinterPage::Spec kPages[] = {
    {P::PrintControlGEO, Printed::PulseChannel, Choice::Pulse},
    {P::PrintControlMP, Printed::Channel2, Choice::None},
    {P::PrintControlSS, Printed::LowOrHigh, Choice::Frequency},
};

const PrinterPage::Spec* specOf(ControlPageId id) {
    for (const PrinterPage::Spec& s : kPages) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

const PrinterPage::Spec& checkedSpec(ControlPageId id) {
    const PrinterPage::Spec* spec = specOf(id);
    if (!spec) throw std::invalid_argument("not a printer page");
    return *spec;
}

template <class T>
T& required(T* p, const char* what) {
    if (!p) throw std::invalid_argument(what);
    return *p;
}

ui::FormLayout layoutOf(const PrinterPage::Spec& spec) {
    ui::LayoutGroup g{0, {}, {}, true};
    g.rows.push_back({{R::PrinterOn, {}}});
    g.rows.push_back({{0, "Gain (dB):"}, {R::Gain, {}}, {R::GainSpin, {}}});
    // The channel label is a control of its own so that it can be hidden together with its list;
    // the frequency text is fixed.
    if (spec.choice == Choice::Pulse) g.rows.push_back({{R::ChannelLabel, {}}, {R::ChannelList, {}}});
    if (spec.choice == Choice::Frequency) g.rows.push_back({{0, "Frequency:"}, {R::FrequencyList, {}}});
    return ui::FormLayout{{std::move(g)}};
}

}  // namespace

PrintedChannel::PrintedChannel(const PrinterSettings& printer, PrinterSwitch& printerSwitch)
    : printer_(printer), switch_(printerSwitch) {
    switch_.setPrinter(this);
}

PrintedChannel::~PrintedChannel() {
    // Leaves the switch without a printer instead of with a pointer to a destroyed object. The
    // switch must still exist at this point.
    switch_.setPrinter(nullptr);
}

// The side-scan codes 20 and 21 give -1, so switching transmission on leaves side-scan printing
// alone.
int PrintedChannel::printerDisplayChannel() const {
    const int32_t frequency = printer_.edited().Frequency;
    return frequency == 0 || frequency == 1 ? frequency : -1;
}

bool PrinterPage::serves(ControlPageId id) {
    return specOf(id) != nullptr;
}

const ui::FormLayout& printerLayout(ControlPageId id) {
    static const std::vector<ui::FormLayout> kLayouts = [] {
        std::vector<ui::FormLayout> out;
        for (const PrinterPage::Spec& s : kPages) out.push_back(layoutOf(s));
        return out;
    }();
    // The layouts are built once, on the first call, in table order. The row's distance from
    // kPages picks one: PrintControlSS is row 2. An id without a row throws in checkedSpec before
    // the lookup.
    return kLayouts.at(static_cast<size_t>(&checkedSpec(id) - kPages));
}

// A missing service or an id without a row throws from the initialisers, before a control is
// added. The system type is read once here and kept for the page's life.
PrinterPage::PrinterPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services)
    : ControlBarPage(args, context),
      spec_(checkedSpec(args.id)),
      store_(required(services.displaySettings, "the printer pages need the display channels")),
      printer_(required(services.printer, "the printer pages need the chart printer")),
      systemType_(required(services.app, "the printer pages need the application").systemType.load()) {
    addControl(PrinterOn, ui::ControlKind::Check, "Printer On");
    addRealBox(Gain, kGain.lo, kGain.hi);
    addSpin(GainSpin, Gain);
    if (spec_.choice == Choice::Pulse) {
        addControl(ChannelLabel, ui::ControlKind::Label, "Channel:");
        addList(ChannelList, [this](int index) { listChosen(ChannelList, index); });
        // Hidden until onActivate finds a dual-pulse system; on other systems the two stay hidden.
        show({ChannelLabel, ChannelList}, false);
    } else if (spec_.choice == Choice::Frequency) {
        addList(FrequencyList, [this](int index) { listChosen(FrequencyList, index); });
    }
    setToolTips(kToolTips);
    loadSettings();
}

// On the side-scan page 20 gives channel 2 and other values channel 3, so a channel is printed
// even at a frequency for which the list shows no selection.
int PrinterPage::printedChannelAt(int32_t frequency) const {
    switch (spec_.printed) {
        case Printed::PulseChannel:
            return frequency == 0 || frequency == 1 ? frequency : -1;
        case Printed::Channel2:
            return 2;
        case Printed::LowOrHigh:
            return frequency == kLow ? 2 : 3;
    }
    return -1;
}

int PrinterPage::printedChannel() const {
    return printedChannelAt(printer_.edited().Frequency);
}

int32_t PrinterPage::printEnableOf(int channel) const {
    // The -1 of "no channel" must not reach the store as an index, so it counts as not printing.
    return channel < 0 ? 0 : store_.getChannel(channel).printEnable;
}

void PrinterPage::loadSettings() {
    const int channel = printedChannel();
    // The pulse page shows nothing while the printer's frequency names no pulse.
    if (channel < 0) return;
    shown_.printEnable = printEnableOf(channel);
    shown_.gain = printer_.edited().Gain;
    member(PrinterOn).value = shown_.printEnable != 0 ? 1 : 0;
    member(Gain).text = formatReal(shown_.gain, 3, 1);
    pushPending_ = true;
}

void PrinterPage::refresh() {
    // The frequency comes first because the printed channel depends on it. On the first pass
    // fillFrequencyList already selects the row and records the frequency, so the comparison after
    // it finds no difference.
    if (spec_.choice == Choice::Frequency) {
        if (!listFilled_) fillFrequencyList();
        if (printer_.edited().Frequency != shown_.frequency) selectFrequency();
    }
    const int channel = printedChannel();
    // Floating values by equality: a NaN never equals, so it counts as a change.
    if (channel >= 0 && (printEnableOf(channel) != shown_.printEnable || printer_.edited().Gain != shown_.gain))
        loadSettings();
    pushIfPending();
}

void PrinterPage::onActivate() {
    if (spec_.choice != Choice::Pulse || !dualPulse(systemType_)) return;
    show({ChannelLabel, ChannelList}, true);
    fillChannelList();
    pushPending_ = true;
    pushIfPending();
}

void PrinterPage::fillChannelList() {
    ui::FormControl& list = member(ChannelList);
    list.items = {" Secondary", " Primary"};
    // Row 0 stands for frequency 1 and row 1 for frequency 0, so a row index has to go through
    // itemCodes to become a frequency.
    list.itemCodes = {kSecondary, kPrimary};
    int32_t frequency = printer_.edited().Frequency;
    if (frequency != 0 && frequency != 1) {
        // A frequency naming no pulse prints the primary one.
        frequency = 0;
        printer_.modifyEdited([](HardCopyFormat& f) { f.Frequency = 0; });
        printer_.applyFormat();
    }
    list.value = frequency == kSecondary ? 0 : 1;
    shown_.frequency = frequency;
    listFilled_ = true;
}

void PrinterPage::fillFrequencyList() {
    ui::FormControl& list = member(FrequencyList);
    list.items = {" High", "  Low"};
    list.itemCodes = {kHigh, kLow};
    listFilled_ = true;
    selectFrequency();
}

void PrinterPage::selectFrequency() {
    const int32_t frequency = printer_.edited().Frequency;
    // A frequency that is neither 21 nor 20 selects no row.
    member(FrequencyList).value = frequency == kHigh ? 0 : frequency == kLow ? 1 : -1;
    shown_.frequency = frequency;
    pushPending_ = true;
}

void PrinterPage::listChosen(int id, int index) {
    const ui::FormControl& list = member(id);
    if (index < 0 || static_cast<size_t>(index) >= list.itemCodes.size()) return;
    const int32_t chosen = list.itemCodes[static_cast<size_t>(index)];
    const int32_t frequency = printer_.edited().Frequency;
    // Choosing the row already in force writes nothing and does not apply the format again.
    if (chosen == frequency) return;
    if (member(PrinterOn).value != 0) {
        // Printing moves to the channel of the new choice at once.
        const int from = printedChannelAt(frequency);
        const int to = printedChannelAt(chosen);
        // Going from 21 to 20 clears channel 3 and sets channel 2. Frequencies 5 and 21 both print
        // channel 3, so between them the flag is not cleared first.
        if (from >= 0 && from != to) setPrintEnable(from, false);
        if (to >= 0) setPrintEnable(to, true);
    }
    printer_.modifyEdited([chosen](HardCopyFormat& f) { f.Frequency = chosen; });
    printer_.applyFormat();
    shown_.frequency = chosen;
    shown_.printEnable = printEnableOf(printedChannel());
}

void PrinterPage::setPrintEnable(int channel, bool on) {
    store_.changeChannel(channel, [&](DisplayChannelSettings& c) {
        c.printEnable = on ? 1 : 0;
    });
}

void PrinterPage::writeGain(float value) {
    // Both the box and the arrows write through here, so neither can store a number outside kGain.
    value = std::clamp(value, kGain.lo, kGain.hi);
    printer_.modifyEdited([value](HardCopyFormat& f) { f.Gain = value; });
    printer_.applyFormat();
}

void PrinterPage::showGain() {
    shown_.gain = printer_.edited().Gain;
    member(Gain).text = formatReal(shown_.gain, 3, 1);
}

void PrinterPage::onCommitBox(int id, std::optional<double> value) {
    if (id != Gain) return;
    // Text that is no number changes nothing: the gain in force is shown again.
    if (value) writeGain(static_cast<float>(*value));
    // Read back from the printer, so a number beyond the range is replaced in the box by the limit
    // that was stored.
    showGain();
}

void PrinterPage::onSpin(int id, int delta) {
    if (id != GainSpin) return;
    // The up arrow reports a negative change and raises the gain.
    if (delta != 0) writeGain(printer_.edited().Gain + (delta < 0 ? kGainStep : -kGainStep));
    // The step starts from the stored gain, not from the text in the box, and ignores the size of
    // delta: at gain 1.0 a delta of -3 gives 1.1.
    showGain();
}

void PrinterPage::onClick(int id) {
    if (id != PrinterOn) return;
    const int channel = printedChannel();
    // The pulse page does nothing while the printer's frequency names no pulse.
    if (channel < 0) return;
    const bool on = member(PrinterOn).value != 0;
    // Two switches are set: the printer's own Enabled, applied with applyState, and the flag of
    // the printed channel. The check box is loaded from the channel's flag.
    printer_.modifyEdited([on](HardCopyFormat& f) { f.Enabled = on ? 1 : 0; });
    printer_.applyState();
    setPrintEnable(channel, on);
    shown_.printEnable = on ? 1 : 0;
}

}  // namespace qv
