#include "display/window/ControlBar.h"

#include "display/window/PulseTableVersions.h"

namespace qv {
namespace {

using P = ControlPageId;

// The order in which the tick looks for the shown page. Within one group a system type has at
// most one page.
const std::vector<std::vector<P>>& refreshGroups() {
    static const std::vector<std::vector<P>> kGroups = {
        {P::Receive, P::ReceiveC},
        {P::TransmitSB, P::TransmitSBPP},
        {P::Transmit, P::TransmitMP, P::TransmitSAS, P::TransmitMardisDF, P::TransmitMardis,
         P::TransmitMardisC, P::TransmitVYR, P::TransmitDashelMP, P::TransmitTesmir,
         P::TransmitUlvain, P::TransmitWendrik3, P::TransmitNemtor3, P::TransmitGantorB},
        {P::PrintControlMP, P::PrintControlSS, P::PrintControlGEO},
        {P::NavFile},
        {P::DisplaySB, P::DisplaySBPP},
        {P::Display, P::DisplaySS, P::DisplayThree, P::DisplayVYR},
        {P::FormatSB, P::FormatSBPP},
        {P::Format, P::FormatSS, P::FormatThree},
        {P::Playback},
        {P::Heave},
        {P::MotifSB},
        {P::Motif, P::MotifSS},
        {P::BottomSB, P::BottomSS, P::BottomGantor, P::BottomVYR, P::BottomSBPP},
        {P::StatusAlt},
        {P::ImageCaptureDual, P::ImageCaptureSingle, P::ImageCaptureWendrik3},
        {P::ChannelMotionTolerant, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh},
        {P::SubBottomChannel},
    };
    return kGroups;
}

// The pulse-table slot whose change makes a transmit page refill its pulse list, or -1.
int pulseSlotOf(P id) {
    switch (id) {
        case P::TransmitSB:
        case P::TransmitSBPP:
            return 0;
        case P::TransmitSAS:
            return 1;
        default:
            return -1;
    }
}

}  // namespace

bool ControlBar::create(const ControlBarComposition& composition, ControlPageFactory& factory,
                        const ControlPageContext& context) {
    for (const ControlPageArgs& args : composition.pages) {
        std::unique_ptr<ControlPage> page = factory.make(args, context);
        if (!page) return false;
        pages_[static_cast<size_t>(pageIndex(args.id))] = std::move(page);
    }
    tabs_ = composition.tabs;
    return true;
}

std::vector<ControlPage*> ControlBar::tabOrder() const {
    std::vector<ControlPage*> out;
    for (P id : tabs_) {
        if (ControlPage* p = page(id)) out.push_back(p);
    }
    return out;
}

void ControlBar::followPulseTable(ControlPage& page, const PulseTableVersions* pulseTables) {
    const int slot = pulseSlotOf(page.id());
    if (slot < 0 || !pulseTables) return;
    const uint32_t version = pulseTables->pulseTableVersion(slot);
    uint32_t& remembered = pulseVersions_[static_cast<size_t>(slot)];
    if (version == remembered) return;
    remembered = version;
    page.fillPulseList();
}

void ControlBar::refreshShownPage(const PulseTableVersions* pulseTables) {
    // A transmit page's pulse list decides whether the toolbar may switch its subsystem on, so
    // a hidden one follows the sonar's pulse table too: the operator need not open its tab
    // before the toolbar's on/off button works.
    for (P id : {P::TransmitSB, P::TransmitSBPP, P::TransmitSAS}) {
        ControlPage* p = page(id);
        if (!p || p->isShown()) continue;
        followPulseTable(*p, pulseTables);
        p->refreshWhileHidden();
    }
    // The two-frequency mode page follows a pulse calibration opened and ended while another
    // tab is shown: it says what the calibration left of the mode.
    if (ControlPage* p = page(P::TransmitDashelMP); p && !p->isShown()) p->refreshWhileHidden();
    for (const std::vector<P>& group : refreshGroups()) {
        for (P id : group) {
            ControlPage* p = page(id);
            if (!p) continue;
            if (!p->isShown()) {
                if (id == P::Playback) p->refreshWhileHidden();
                continue;
            }
            p->refresh();
            followPulseTable(*p, pulseTables);
            return;
        }
    }
}

void ControlBar::reloadPages(const std::function<void()>& reloadDocument) {
    if (reloadDocument) reloadDocument();
    // Loads the first existing page of the list.
    auto first = [this](std::initializer_list<P> ids) {
        for (P id : ids) {
            if (ControlPage* p = page(id)) {
                p->loadSettings();
                return;
            }
        }
    };
    auto each = [this](std::initializer_list<P> ids) {
        for (P id : ids) {
            if (ControlPage* p = page(id)) p->loadSettings();
        }
    };
    first({P::TransmitSB, P::TransmitSBPP});
    first({P::Transmit, P::TransmitMP, P::TransmitSAS, P::TransmitMardisDF, P::TransmitMardis,
           P::TransmitMardisC, P::TransmitVYR, P::TransmitDashelMP, P::TransmitTesmir,
           P::TransmitUlvain, P::TransmitWendrik3, P::TransmitNemtor3, P::TransmitGantorB});
    first({P::Display, P::DisplaySS, P::DisplayThree, P::DisplayVYR});
    first({P::DisplaySB, P::DisplaySBPP});
    each({P::ChannelMotionTolerant, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh,
          P::SubBottomChannel, P::SubBottomChannel2});
    first({P::PrintControlMP, P::PrintControlSS, P::PrintControlGEO});
    each({P::NavFile, P::ImageCaptureSingle, P::ImageCaptureDual, P::ImageCaptureWendrik3});
    first({P::Format, P::FormatSS, P::FormatThree});
    first({P::FormatSB, P::FormatSBPP, P::BottomVYR});
    each({P::Playback, P::Heave});
    first({P::Motif, P::MotifSS, P::MotifSB});
    first({P::BottomSB, P::BottomSS, P::BottomSBPP, P::BottomGantor});
    each({P::StatusAlt});
}

}  // namespace qv
