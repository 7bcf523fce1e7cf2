/*
 * Runs the printer and the image capture dialog on one common base that shows and edits a
 * HardCopyFormat record. The base ties check boxes to fields through a table and reaches the
 * record only through format(), edit(), applyFormat() and replicationStored(), which each dialog
 * directs to its own settings. A change is made in two steps, first to the edited record and then
 * by an apply call that hands it on, and the order matters because the apply calls carry no
 * values. The lists are filled by the first refresh, not by the constructor, and later refreshes
 * reload the controls when the record no longer matches them. A printer address may need a lookup
 * that outlasts the commit, so its answer can arrive from the commit, a refresh or the closing of
 * the dialog, and all three end in takeHost.
 */
#include "dialogs/recording/HardCopyDialogs.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/SettingRanges.h"
#include "common/text/OperatorNumber.h"
#include "core/app/HardCopyTraits.h"
#include "core/net/HostResolver.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "recording/hardcopy/PrinterDevice.h"
#include "recording/hardcopy/PrinterSettings.h"

namespace qv {

namespace c = hardcopyctl;

namespace {

using F = HardCopyFormat;

const ui::ToolTipText kToolTips[] = {
    {1, "Close this dialog"},
    {c::kSlantRange, "Ground Range Corrected Data"},
    {c::kPrinterModel, "Choose a Printer"},
    {c::kReplication, "Select Width of each Ping in Pixels"},
    {c::kReverseBanner, "Mirror the Banner"},
    {c::kInvertGray, "Swap Light and Dark"},
    {c::kInvertPrint, "Swap Top and Bottom"},
    {c::kBanner, "Output Banner Text"},
    {c::kDepthScale, "Output Depth Scale"},
    {c::kEvents, "Output Event Marks / Annotation Strings"},
    {c::kHostName, "Network Printer's IP Address"},
    {c::kPort, "Network Printer's Network Port"},
    {c::kDepthLabels, "Label Depth Scale Marks"},
    {c::kAnnotation, "Annotation Strings"},
    {c::kDepthBackground, "Opaque Scale Backgrounds"},
    {c::kEventBackground, "Opaque Annotation Backgrounds"},
    {c::kDepthInvert, "Swap Light and Dark"},
    {c::kAnnotationInvert, "Swap Light and Dark"},
    {c::kEventNumber, "Event Mark Numbers"},
};

// The position in the list is the replication less one.
const char* const kReplicationItems[] = {"1", "2", "3", "4"};

// Some fields say that something is removed, while their check box says that it is printed. With
// inverted set, a RemoveBanner of 0 gives 1, a checked box, and a RemoveBanner of 1 gives 0.
int32_t shown(const F& f, int32_t F::* field, bool inverted) {
    const bool set = f.*field != 0;
    return (set != inverted) ? 1 : 0;
}

// The printer types that open a control link on BasePort + 1.
bool hasControlLink(int32_t type) { return type == 2 || type == 7 || type == 9; }

// The printer's ports; a control link needs the next one too.
constexpr int32_t kFirstPort = settings::kPrinterPort.lo;
// Both limits are for the base port; which one applies depends on whether the chosen model has a
// control link.
constexpr int32_t kLastPort = settings::kPrinterPort.hi;
constexpr int32_t kLastControlLinkBasePort = settings::kPrinterPortWithControlLink.hi;

}  // namespace

// ---------------------------------------------------------------------------------------
// The common controls
// ---------------------------------------------------------------------------------------

const std::array<HardCopyConfigDialog::CheckRow, 14>& HardCopyConfigDialog::checkRows() {
    // Each row holds the control id, the field, whether the box shows the opposite of the field,
    // and whether only the printer dialog has it. The row number is also the index into checks and
    // into the constructor's captions, so a row can be added or moved only together with its
    // caption.
    static const std::array<CheckRow, 14> rows = {{
        {c::kInvertGray, &F::InvertGray, false, false},
        {c::kSlantRange, &F::GroundRange, false, false},
        {c::kBanner, &F::RemoveBanner, true, false},
        {c::kDepthScale, &F::DepthScaleRemoval, true, false},
        {c::kDepthLabels, &F::DepthLabelRemoval, true, false},
        {c::kDepthBackground, &F::DepthLabelBackground, false, false},
        {c::kDepthInvert, &F::DepthLabelText, false, false},
        {c::kEvents, &F::EventsActive, false, false},
        {c::kAnnotation, &F::Annotation, false, false},
        {c::kEventNumber, &F::EventLabel, false, false},
        {c::kEventBackground, &F::EventBackground, false, false},
        {c::kAnnotationInvert, &F::AnnotationText, false, false},
        {c::kInvertPrint, &F::InvertPrint, false, true},
        {c::kReverseBanner, &F::ReverseBanner, false, true},
    }};
    return rows;
}

// Loads nothing itself: format() is answered by the derived classes, which are not yet built at
// this point, so each of them calls loadSettings at the end of its own constructor.
HardCopyConfigDialog::HardCopyConfigDialog(bool printer) {
    setToolTips(kToolTips);
    const char* const captions[] = {"Invert Gray Scale", "Slant Range Correction On", printer ? "Active" : "Banner Active",
                                    "Active", "Labels", "Background", "Invert Shade", "Active", "Text", "Event Number",
                                    "Background", "Invert Shade", "Invert Print", "Reverse"};
    const auto& rows = checkRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row is skipped but its index is still used up, which keeps captions and checks in
        // step with the table.
        if (rows[i].printerOnly && !printer) continue;
        addControl(rows[i].id, ui::ControlKind::Check, captions[i]);
        bindState(rows[i].id, checks[i]);
    }
    addControl(c::kSpeedCorrection, ui::ControlKind::Check, "Speed Correction On");
    show({c::kSpeedCorrection}, false);
    enable({c::kSpeedCorrection}, false);
    addList(c::kReplication);
}

void HardCopyConfigDialog::loadSettings() {
    const F f = format();
    const auto& rows = checkRows();
    // Rows without a control in this dialog are loaded as well; refresh leaves them out of its
    // comparison with find().
    for (size_t i = 0; i < rows.size(); ++i) checks[i] = shown(f, rows[i].field, rows[i].inverted);
    pushPending_ = true;
}

// Can write to the record, not just read it, so a caller that goes on using the format has to
// fetch it again.
void HardCopyConfigDialog::fillCombos(const F& f) {
    ui::FormControl& list = member(c::kReplication);
    list.items.assign(std::begin(kReplicationItems), std::end(kReplicationItems));
    list.itemCodes = {1, 2, 3, 4};
    // A replication the list cannot show is replaced in the record: 7 becomes 1 and is applied at
    // once, so the list and the output agree. A valid 3 selects position 2 and stores nothing.
    if (f.Replication < 1 || f.Replication > 4) {
        list.value = 0;
        edit([](F& format) { format.Replication = 1; });
        replicationStored();
        cachedReplication_ = 1;
    } else {
        list.value = f.Replication - 1;
        cachedReplication_ = f.Replication;
    }
}

// The lists come first, then the check boxes and the other fields, and the push comes last so that
// it covers whatever the two steps before it have marked.
void HardCopyConfigDialog::refresh() {
    updateData(true);
    F f = format();
    if (!combosFilled_ || combosStale(f)) {
        fillCombos(f);
        combosFilled_ = true;
        pushPending_ = true;
        // fillCombos may just have reset the replication, so the copy taken above could be out of
        // date.
        f = format();
    }
    // One difference is enough, because loadSettings reloads all the fields; the loop therefore
    // stops at the first.
    bool differs = otherFieldsDiffer(f);
    const auto& rows = checkRows();
    for (size_t i = 0; i < rows.size() && !differs; ++i)
        differs = find(rows[i].id) && checks[i] != shown(f, rows[i].field, rows[i].inverted);
    if (differs) loadSettings();
    show({c::kSpeedCorrection}, false);
    pushIfPending();
}

void HardCopyConfigDialog::onClick(int id) {
    const auto& rows = checkRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != id || !find(id)) continue;
        const CheckRow row = rows[i];
        // The reverse of shown(): a checked banner box on an inverted row stores a RemoveBanner of
        // 0, an unchecked one stores 1. On a row that is not inverted the field equals the box.
        const int32_t value = (checks[i] != 0) != row.inverted ? 1 : 0;
        // The edit comes before applyFormat, which takes no value and works from what has been
        // stored. afterCheck comes last, for a dialog that has more to apply for certain boxes.
        edit([&](F& f) { f.*row.field = value; });
        applyFormat();
        afterCheck(id);
        return;
    }
}

void HardCopyConfigDialog::onSelectItem(int id, int index) {
    // Positions 0 to 3 stand for replications 1 to 4; a negative index, meaning no selection,
    // stores nothing.
    if (id != c::kReplication || index < 0 || index > 3) return;
    edit([index](F& f) { f.Replication = index + 1; });
    cachedReplication_ = index + 1;
    replicationStored();
}

// ---------------------------------------------------------------------------------------
// The printer
// ---------------------------------------------------------------------------------------

const std::array<ConfigPrintMP::PrinterModel, 5>& ConfigPrintMP::printerModels() {
    // The position in this table is the position in the list, and onSelectItem looks the type up
    // by it. The type numbers follow no order and are not positions: type 9 is at position 3.
    static const std::array<PrinterModel, 5> models = {{
        {" iSys V8.5", 5},
        {" iSys V12", 12},
        {" EPC HSP 100", 2},
        {" EPC 1086-NT", 9},
        {" EPC 9206", 7},
    }};
    return models;
}

ConfigPrintMP::ConfigPrintMP(PrinterSettings& printer, SystemType systemType,
                             std::function<bool(const std::string& name)> nameResolves)
    : HardCopyConfigDialog(true), printer_(printer), nameCheck_(std::move(nameResolves)) {
    addList(c::kPrinterModel);
    addControl(c::kHostName, ui::ControlKind::Edit);
    bindText(c::kHostName, hostText);
    addControl(c::kPort, ui::ControlKind::Edit);
    bindText(c::kPort, portText);
    // Sub-bottom traces are not slant-range corrected.
    if (hardCopyTraits(systemType).printer == PrinterLine::SubBottom) {
        // Only the control is taken away; the stored field keeps its value.
        show({c::kSlantRange}, false);
        enable({c::kSlantRange}, false);
    }
    loadSettings();
}

HardCopyFormat ConfigPrintMP::format() const { return printer_.edited(); }

void ConfigPrintMP::edit(const std::function<void(HardCopyFormat&)>& change) { printer_.modifyEdited(change); }

void ConfigPrintMP::applyFormat() { printer_.applyFormat(); }

// Replication goes through applyState, like the model, the address and the port, whereas the check
// boxes go through applyFormat.
void ConfigPrintMP::replicationStored() { printer_.applyState(); }

// Replaces the texts of both boxes with the stored values, so anything typed but not yet committed
// is lost when this runs.
void ConfigPrintMP::loadSettings() {
    HardCopyConfigDialog::loadSettings();
    const F f = format();
    hostText = shownHost_ = f.HostName;
    showPort(f.BasePort);
}

// Sets the number and its text together, so shownPort_ is always the port that the box was last
// given. The width pads short ports: 515 becomes "  515".
void ConfigPrintMP::showPort(int32_t port) {
    shownPort_ = port;
    char text[16];
    std::snprintf(text, sizeof text, "%5i", static_cast<int>(port));
    portText = text;
}

void ConfigPrintMP::fillCombos(const F& f) {
    ui::FormControl& list = member(c::kPrinterModel);
    list.items.clear();
    list.itemCodes.clear();
    list.value = -1;  // a Type none of the models has: no selection
    for (const PrinterModel& model : printerModels()) {
        // Taken before the model is appended, so the size is the position the model is about to
        // get: for type 2, the third entry, that is 2.
        if (model.type == f.Type) list.value = static_cast<int>(list.items.size());
        list.items.emplace_back(model.text);
        list.itemCodes.push_back(model.type);
    }
    HardCopyConfigDialog::fillCombos(f);
    cachedType_ = f.Type;
    cachedPort_ = f.BasePort;
}

bool ConfigPrintMP::combosStale(const F& f) const {
    return HardCopyConfigDialog::combosStale(f) || f.Type != cachedType_ || f.BasePort != cachedPort_;
}

// Compares with the values last shown and not with the box texts. Comparing with hostText would
// take a half-typed address for a difference and overwrite it at the next refresh.
bool ConfigPrintMP::otherFieldsDiffer(const F& f) const { return f.HostName != shownHost_ || f.BasePort != shownPort_; }

void ConfigPrintMP::onSelectItem(int id, int index) {
    if (id != c::kPrinterModel) {
        HardCopyConfigDialog::onSelectItem(id, index);
        return;
    }
    const auto& models = printerModels();
    if (index < 0 || index >= static_cast<int>(models.size())) return;
    // Type and base port are then changed in one edit, so no state with the new model and a port
    // it cannot use is ever stored in between.
    const int32_t type = models[static_cast<size_t>(index)].type;
    // A model with a control link also opens the port above its base port: a base port on
    // the last one the socket layer opens would leave that link on a port it refuses.
    printer_.modifyEdited([type](F& f) {
        f.Type = type;
        if (hasControlLink(type) && f.BasePort > kLastControlLinkBasePort) f.BasePort = kLastControlLinkBasePort;
    });
    cachedType_ = type;
    // The print worker connects the chosen model.
    printer_.applyState();
    // The edit may have lowered the port, in which case the box has to follow; otherwise its text
    // is left alone.
    if (format().BasePort != shownPort_) showPort(format().BasePort);
}

void ConfigPrintMP::onCommitText(int id) {
    // Every change of address or port reconnects the printer and starts its banner again: the
    // address or port in force typed again (or Enter pressed twice) changes nothing.
    if (id == c::kHostName) {
        const std::string inForce = format().HostName;
        if (hostText == inForce) return;
        // An empty result means that the lookup is still running. An answer that is there at once
        // goes straight to takeHost.
        const std::optional<bool> usable = nameCheck_.start(hostText);
        if (!usable) {
            // The answer is taken at a refresh (or by "Done"); the printer link stays as it is.
            refuseEntry(c::kHostName, "Checking the address \"" + hostText + "\"...");
            return;
        }
        takeHost(hostText, *usable);
        return;
    }
    if (id != c::kPort) return;
    const int32_t inForce = format().BasePort;
    // Read before showPort below, which overwrites portText. The 64-bit result lets an entry such
    // as 5000000000 be refused as out of range instead of wrapping round to some other port.
    const std::optional<int64_t> typed = readOperatorInteger(portText);
    // Whatever is refused, the box shows the port in force again and says why beside it.
    showPort(inForce);
    if (!typed) {
        refuseEntry(c::kPort, kNotANumber);
        return;
    }
    // A model with a control link also opens the next port, so its base port stays below the
    // last.
    const bool controlLink = hasControlLink(format().Type);
    // The limit depends on the model in force, so the same port can be accepted for one model and
    // refused for another.
    const int32_t last = controlLink ? kLastControlLinkBasePort : kLastPort;
    if (*typed < kFirstPort || *typed > last) {
        refuseEntry(c::kPort, "Outside " + std::to_string(kFirstPort) + " to " +
                                  std::to_string(last) +
                                  (controlLink ? " (this printer also takes the port above)" : "") +
                                  ": the port in force is kept");
        return;
    }
    // The range check above has made sure that the value fits in 32 bits.
    const auto port = static_cast<int32_t>(*typed);
    if (port == inForce) return;
    printer_.modifyEdited([port](F& f) { f.BasePort = port; });
    printer_.applyState();
    // showPort has put the old port back in the box, so the new one has to be loaded.
    loadSettings();
}

// ---------------------------------------------------------------------------------------
// Image capture
// ---------------------------------------------------------------------------------------

void ConfigPrintMP::takeHost(const std::string& text, bool usable) {
    const std::string inForce = format().HostName;
    // The printer link could never reach an address that does not resolve: the box shows the
    // address in force again and says why beside it.
    if (!usable) {
        // The message is built before hostText is reset, because text can be a reference to
        // hostText itself; the other way round it would name the address in force instead of the
        // refused one.
        refuseEntry(c::kHostName, "Address \"" + text +
                                      "\" refused: it is neither a dotted IPv4 address nor a name that resolves; "
                                      "the address in force is kept");
        hostText = shownHost_ = inForce;
        return;
    }
    entryTaken(c::kHostName);
    hostText = text;
    // Checked again although the commit did so, since a lookup can end much later and the record
    // may hold this address by then. Storing it again would reconnect the printer for nothing.
    if (text == inForce) return;
    printer_.modifyEdited([&text](F& f) { f.HostName = text; });
    printer_.applyState();
    // Marks the new address as shown, so the next refresh does not take it for a change from
    // elsewhere and reload.
    shownHost_ = text;
}

void ConfigPrintMP::refresh() {
    HardCopyConfigDialog::refresh();
    if (!nameCheck_.pending()) return;
    // The text that was looked up is used, not hostText, since the operator may have typed on
    // while the lookup ran.
    const std::string checked = nameCheck_.text();
    if (const std::optional<bool> usable = nameCheck_.take()) {
        takeHost(checked, *usable);
        // The base refresh has already pushed, so the outcome needs a push of its own to appear
        // now.
        pushPending_ = true;
        pushIfPending();
    }
}

void ConfigPrintMP::onDone() {
    // "Done" waits for a name still being looked up, within a bound: no answer, no change.
    if (!nameCheck_.pending()) return;
    // As in refresh, the answer belongs to the text that was looked up, whatever the box holds
    // now.
    const std::string checked = nameCheck_.text();
    if (const std::optional<bool> usable = nameCheck_.takeWithin(net::NameCheck::kDoneWaitMs)) takeHost(checked, *usable);
}

// A channel outside the valid range falls back to 2, so -1 opens channel 2. The slant range box
// stays hidden until the first refresh, when fillCombos decides by channel.
ConfigImageCapture::ConfigImageCapture(ImageCaptureSettings& capture, int channel)
    : HardCopyConfigDialog(false),
      capture_(capture),
      channel_(channel >= 0 && channel < ImageCaptureSettings::kChannels ? channel : 2) {
    show({c::kSlantRange}, false);
    enable({c::kSlantRange}, false);
    loadSettings();
}

HardCopyFormat ConfigImageCapture::format() const { return capture_.edited(channel_).format; }

// Passes on only the format part of the channel's settings, so an edit made by the common base
// cannot touch the rest of them.
void ConfigImageCapture::edit(const std::function<void(HardCopyFormat&)>& change) {
    capture_.modifyEdited(channel_, [&](ImageCaptureChannelSettings& s) { change(s.format); });
}

void ConfigImageCapture::applyFormat() { capture_.applyChannelFormat(channel_); }

void ConfigImageCapture::afterCheck(int id) {
    // The banner box needs the channel's state applied in addition to the format, which onClick
    // has already applied before calling this.
    if (id == c::kBanner) capture_.applyChannelState(channel_);
}

// A replication reset to 1 reaches the worker at once too: it never keeps a value the dialog
// no longer shows.
void ConfigImageCapture::replicationStored() { capture_.applyChannelFormat(channel_); }

void ConfigImageCapture::fillCombos(const F& f) {
    HardCopyConfigDialog::fillCombos(f);
    // Only the side-scan channels are slant-range corrected.
    const bool sideScan = channel_ >= 2 && channel_ <= 4;
    // Sets both cases, so the box hidden by the constructor appears for channels 2 to 4 and stays
    // hidden for the others.
    show({c::kSlantRange}, sideScan);
    enable({c::kSlantRange}, sideScan);
}

// ---------------------------------------------------------------------------------------
// The layouts
// ---------------------------------------------------------------------------------------

namespace {

// The printer flag must match the one given to HardCopyConfigDialog, because the print inversion
// and the reversed banner exist as controls only with it. Hidden boxes, such as the speed
// correction, still have their cell.
void addCommonGroups(ui::FormLayout& layout, bool printer) {
    using Cell = ui::LayoutCell;
    std::vector<std::vector<Cell>> formatting = {{Cell{c::kInvertGray}}};
    if (printer) formatting.push_back({Cell{c::kInvertPrint}});
    formatting.push_back({Cell{c::kSlantRange}});
    formatting.push_back({Cell{c::kSpeedCorrection}});
    formatting.push_back({Cell{0, "Ping Replication:"}, Cell{c::kReplication}});
    layout.groups.push_back({.title = "Formatting", .rows = std::move(formatting)});
    std::vector<std::vector<Cell>> banner = {{Cell{c::kBanner}}};
    if (printer) banner.push_back({Cell{c::kReverseBanner}});
    layout.groups.push_back({.title = "Banner", .rows = std::move(banner)});
    layout.groups.push_back({.title = "Depth Scale",
                             .rows = {{Cell{c::kDepthScale}, Cell{c::kDepthLabels}},
                                      {Cell{c::kDepthBackground}, Cell{c::kDepthInvert}}}});
    layout.groups.push_back({.title = "Annotation",
                             .rows = {{Cell{c::kEvents}, Cell{c::kAnnotation}, Cell{c::kEventNumber}},
                                      {Cell{c::kEventBackground}, Cell{c::kAnnotationInvert}}}});
}

}  // namespace

// Puts the model, address and port, which only the printer dialog has, above the groups that both
// dialogs share.
ui::FormLayout printerDialogLayout() {
    using Cell = ui::LayoutCell;
    ui::FormLayout layout;
    layout.stacked = true;
    layout.groups.push_back({.rows = {{Cell{0, "Select Printer:"}, Cell{c::kPrinterModel}},
                                      {Cell{0, "IP Address:"}, Cell{c::kHostName}},
                                      {Cell{0, "Port:"}, Cell{c::kPort}}},
                             .grid = true});
    addCommonGroups(layout, true);
    return layout;
}

ui::FormLayout imageCaptureDialogLayout() {
    ui::FormLayout layout;
    layout.stacked = true;
    addCommonGroups(layout, false);
    return layout;
}

}  // namespace qv
