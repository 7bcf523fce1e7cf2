/*
 * Turns a system type into the control-bar pages to make, their construction arguments and the tab
 * order. The type's page family selects a row of tabs from rows() and an entry of kFamilyPages.
 * controlBarComposition() walks that row, swaps the image-capture placeholder for the family's own
 * page and marks each page in a flag array indexed by slot. The pages are then listed in slot
 * order through argsFor(), while the tabs keep the row's order, so the two lists can be ordered
 * differently.
 */
#include "display/window/ControlBarComposition.h"

#include <algorithm>

#include "core/app/SystemTypeTable.h"

namespace qv {
namespace {

using P = ControlPageId;

// Stands in a tab list for the type's image-capture page (none for some types).
constexpr P kImageCapture = P::Count;

using PF = PageFamily;

// Any fits both modes; Survey fits when noSaveMode is false and Review when it is true.
enum class Edition : uint8_t { Any, Survey, Review };

struct Row {
    PageFamily family;
    Edition edition;
    // Left to right. May hold kImageCapture, which is resolved when the row is read, not here.
    std::vector<P> tabs;
    std::vector<P> madeOnly;  // pages made that are not tabs
};

// The tabs of the plain two-frequency systems; the transmit rows put their page in front.
#define QV_TYPE0_TABS                                                                            \
    P::Display, P::Format, P::Playback, P::BottomSS, P::Motif, kImageCapture, P::PrintControlSS, \
        P::StatusAlt
// Unlike the list above, this one has the printer page before image capture and the grids after
// it, and it uses the SS variants of the display, format and grid pages.
#define QV_TYPE1_TABS_AFTER_TRANSMIT                                                       \
    P::DisplaySS, P::FormatSS, P::Playback, P::BottomSS, P::PrintControlMP, kImageCapture, \
        P::MotifSS, P::StatusAlt

// clang-format off
const std::vector<Row>& rows() {
    // Built on the first call and kept for the run, so the returned reference stays valid. The
    // lookup takes the first row that fits both family and edition, so an Any row placed ahead of
    // an edition row of the same family would hide it.
    static const std::vector<Row> kRows = {
    {PF::Receive, Edition::Any, {QV_TYPE0_TABS, P::Receive}, {}},
    {PF::Transmit, Edition::Any, {P::Transmit, QV_TYPE0_TABS, P::Receive}, {}},
    {PF::TransmitMardisC, Edition::Any, {P::TransmitMardisC, QV_TYPE0_TABS, P::Receive}, {}},
    {PF::TransmitMP, Edition::Any, {P::TransmitMP, QV_TYPE1_TABS_AFTER_TRANSMIT}, {}},
    {PF::TransmitSAS, Edition::Any, {P::TransmitSAS, QV_TYPE1_TABS_AFTER_TRANSMIT}, {}},
    {PF::TransmitMardisDF, Edition::Any, {P::TransmitMardisDF, QV_TYPE1_TABS_AFTER_TRANSMIT}, {}},
    {PF::TransmitVYR, Edition::Any,
     {P::TransmitVYR, P::DisplayVYR, P::FormatSS, P::Playback, P::BottomVYR, kImageCapture, P::MotifSS,
      P::StatusAlt}, {}},
    {PF::TransmitMardis, Edition::Any, {P::TransmitMardis, QV_TYPE0_TABS}, {}},
    {PF::TransmitDashelMP, Edition::Any, {P::TransmitDashelMP, QV_TYPE0_TABS}, {}},
    {PF::TransmitTesmir, Edition::Any,
     {P::TransmitTesmir, P::DisplaySS, P::FormatSS, P::ChannelMotionTolerant, P::Playback, P::MotifSS,
      kImageCapture, P::StatusAlt}, {}},
    {PF::TransmitUlvain, Edition::Any,
     {P::TransmitUlvain, P::Display, P::Format, P::ChannelMotionTolerant, P::Playback, P::BottomSS, P::Motif,
      kImageCapture, P::StatusAlt}, {}},
    {PF::TransmitUlvainRemote, Edition::Any,
     {P::TransmitUlvain, P::Display, P::Format, P::Playback, P::BottomSS, P::Motif, kImageCapture,
      P::StatusAlt}, {}},
    {PF::TransmitUlvainEmbedded, Edition::Any,
     {P::TransmitUlvain, P::Display, P::Format, P::Motif, P::TransmitSB, P::DisplaySB, P::FormatSB, P::MotifSB,
      P::Playback, P::NavFile, P::StatusAlt},
     {P::BottomSS, P::ChannelMotionTolerant}},
    {PF::TransmitSB, Edition::Any,
     {P::TransmitSB, P::DisplaySB, P::FormatSB, P::Playback, P::NavFile, P::BottomSB, P::MotifSB, P::Heave,
      kImageCapture, P::PrintControlGEO, P::StatusAlt}, {}},
    {PF::TransmitSBPP, Edition::Any,
     {P::TransmitSBPP, P::DisplaySBPP, P::FormatSBPP, P::Playback, P::NavFile, P::BottomSBPP, P::MotifSB,
      P::Heave, kImageCapture, P::PrintControlGEO, P::StatusAlt}, {}},
    {PF::ReceiveC, Edition::Any, {P::StatusAlt, P::ReceiveC}, {P::Playback}},
    {PF::Wendrik3Vehicle, Edition::Any, {P::TransmitWendrik3, P::TransmitSBPP, P::Playback}, {P::StatusAlt}},
    {PF::Wendrik3, Edition::Any,
     {P::TransmitWendrik3, P::TransmitSB, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh,
      P::ChannelMotionTolerant, P::SubBottomChannel, P::Playback, P::NavFile, kImageCapture, P::StatusAlt}, {}},
    {PF::GantorB, Edition::Any,
     {P::TransmitGantorB, P::TransmitSB, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh,
      P::ChannelMotionTolerant, P::SubBottomChannel, P::Playback, P::NavFile, P::BottomGantor, P::Heave,
      kImageCapture, P::StatusAlt}, {}},
    {PF::Nemtor3SubBottom, Edition::Any,
     {P::TransmitNemtor3, P::TransmitSB, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh, P::SubBottomChannel,
      P::Playback, P::NavFile, P::BottomGantor, P::Heave, kImageCapture, P::StatusAlt}, {}},
    {PF::Nemtor3, Edition::Any,
     {P::TransmitNemtor3, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh, P::Playback, P::BottomSS,
      P::StatusAlt}, {}},
    {PF::Survey, Edition::Survey, {P::TransmitMardis, P::StatusAlt}, {P::Playback}},
    {PF::Survey, Edition::Review, {P::Playback, P::StatusAlt}, {P::TransmitMardis}},
    };
    return kRows;
}
// clang-format on

#undef QV_TYPE0_TABS
#undef QV_TYPE1_TABS_AFTER_TRANSMIT

// Per page family: whether page creation first marks the transmit controls available, and
// the family's image-capture page (Count: none).
struct FamilyPages {
    PageFamily family;
    bool transmitControls;
    // Count is also the value of kImageCapture, so a family without a capture page resolves the
    // placeholder to itself and the tab is dropped.
    P imageCapture;
};

// A family added to rows() needs an entry here too. Without one its image-capture tab is dropped
// and its transmit controls are not marked available.
constexpr FamilyPages kFamilyPages[] = {
    {PF::Receive, false, P::ImageCaptureDual},
    {PF::Transmit, true, P::ImageCaptureDual},
    {PF::TransmitMardisC, false, P::ImageCaptureDual},
    {PF::TransmitMP, true, P::ImageCaptureSingle},
    {PF::TransmitSAS, true, P::ImageCaptureSingle},
    {PF::TransmitMardisDF, true, P::ImageCaptureSingle},
    {PF::TransmitVYR, true, P::ImageCaptureSingle},
    {PF::TransmitMardis, true, P::ImageCaptureDual},
    {PF::TransmitDashelMP, true, P::ImageCaptureDual},
    {PF::TransmitTesmir, true, P::ImageCaptureSingle},
    {PF::TransmitUlvain, true, P::ImageCaptureDual},
    {PF::TransmitUlvainRemote, true, P::ImageCaptureDual},
    {PF::TransmitUlvainEmbedded, true, P::Count},
    {PF::TransmitSB, false, P::ImageCaptureSingle},
    {PF::TransmitSBPP, false, P::ImageCaptureDual},
    {PF::ReceiveC, false, P::Count},
    {PF::Wendrik3Vehicle, false, P::Count},
    {PF::Wendrik3, false, P::ImageCaptureWendrik3},
    {PF::GantorB, false, P::ImageCaptureWendrik3},
    {PF::Nemtor3SubBottom, false, P::ImageCaptureWendrik3},
    {PF::Nemtor3, false, P::Count},
    {PF::Survey, true, P::Count},
};

// Linear search by the type's page family. The pointer refers to the constant table, so it does
// not expire; it is null for a family that has no entry.
const FamilyPages* familyPages(SystemType systemType) {
    const PageFamily family = systemTypeTraits(systemType).pageFamily;
    for (const FamilyPages& f : kFamilyPages) {
        if (f.family == family) return &f;
    }
    return nullptr;
}

// Starts from the defaults and the class's tab title, then overrides what depends on the page or
// the system type. The channel classes have an empty title in the class table, so a channel page
// without a case here would get a blank tab and channel numbers of -1.
ControlPageArgs argsFor(P id, SystemType systemType) {
    ControlPageArgs a;
    a.id = id;
    a.title = controlPageClass(id).tabTitle;
    switch (id) {
        // Display channel and view number are separate numberings with no fixed offset: motion
        // tolerant is channel 5 in view 2, while low frequency is channel 2 in view 3. Set both
        // for each page.
        case P::ChannelMotionTolerant:
            a.title = "Motion Tolerant";
            a.displayChannel = 5;
            a.viewChannel = 2;
            break;
        case P::ChannelLow:
            a.title = "Low Frequency";
            a.displayChannel = 2;
            a.viewChannel = 3;
            break;
        case P::ChannelHigh:
            a.title = "High Frequency";
            a.displayChannel = 3;
            a.viewChannel = 4;
            break;
        case P::ChannelVeryHigh:
            a.title = "Very High Frequency";
            a.displayChannel = 4;
            a.viewChannel = 5;
            break;
        case P::SubBottomChannel:
        case P::SubBottomChannel2:
            a.title = "Sub-Bottom";
            a.displayChannel = 0;
            a.viewChannel = 0;
            break;
        // Other families keep the class title, "Towfish Control".
        case P::TransmitSBPP:
            // Beside the vehicle's three-frequency page it is the sub-bottom control.
            if (systemTypeTraits(systemType).pageFamily == PageFamily::Wendrik3Vehicle) a.title = "Sub-Bottom Control";
            break;
        case P::NavFile:
            // One navigation file per sub-bottom channel.
            a.navFileCount = systemTypeTraits(systemType).dualFrequencySubBottom ? 2 : 1;
            break;
        case P::Playback:
            a.playbackSpeed = 200;
            // The survey edition records into the active survey's folder only.
            a.recordFolderBrowse = !systemTypeTraits(systemType).surveyEdition;
            break;
        // Of the image-capture pages only this one is given a display channel; the dual and
        // Wendrik3 pages keep -1.
        case P::ImageCaptureSingle:
            // The sub-bottom models capture their sub-bottom channel.
            a.displayChannel =
                systemTypeTraits(systemType).pageFamily == PageFamily::TransmitSB ? 0 : 2;
            break;
        default:
            break;
    }
    return a;
}

}  // namespace

// A family with no entry and a family whose entry says Count give the same answer.
ControlPageId imageCapturePageFor(SystemType systemType) {
    const FamilyPages* f = familyPages(systemType);
    return f ? f->imageCapture : P::Count;
}

// Example: the Wendrik3Vehicle family has the tabs TransmitWendrik3, TransmitSBPP, Playback, but
// its pages come out as TransmitSBPP, TransmitWendrik3, Playback, StatusAlt, because pages follow
// the slot order and include the status page that is no tab.
ControlBarComposition controlBarComposition(SystemType systemType, bool noSaveMode) {
    ControlBarComposition c;
    const FamilyPages* pages = familyPages(systemType);
    c.transmitControlsAvailable = pages && pages->transmitControls;
    const PageFamily family = systemTypeTraits(systemType).pageFamily;
    // Worked out for every type, but it only matters to families whose rows name an edition.
    const Edition edition = noSaveMode ? Edition::Review : Edition::Survey;
    // One flag per slot: a page named more than once is still made once, and reading the flags in
    // index order gives the page table's order.
    bool made[kControlPageCount] = {};
    for (const Row& row : rows()) {
        if (row.family != family) continue;
        if (row.edition != Edition::Any && row.edition != edition) continue;
        // The id is a copy, so replacing the placeholder leaves the shared table alone.
        for (P id : row.tabs) {
            if (id == kImageCapture) id = imageCapturePageFor(systemType);
            // Must come before the flag is set: the index of Count is one past the end of made.
            if (id == P::Count) continue;
            c.tabs.push_back(id);
            made[pageIndex(id)] = true;
        }
        // These ids are used as they stand, without the placeholder step, so a madeOnly list must
        // not hold kImageCapture.
        for (P id : row.madeOnly) made[pageIndex(id)] = true;
        break;
    }
    // Every type has the disk and status pages, shown or not.
    made[pageIndex(P::Playback)] = true;
    // When no row fits, these two pages are the whole list and there are no tabs.
    made[pageIndex(P::StatusAlt)] = true;
    for (int i = 0; i < kControlPageCount; ++i) {
        if (made[i]) c.pages.push_back(argsFor(static_cast<P>(i), systemType));
    }
    return c;
}

bool ControlBarComposition::has(ControlPageId id) const {
    return args(id) != nullptr;
}

// Narrower than has(): for the ReceiveC family the disk page is made, so has() is true, but it is
// not a tab.
bool ControlBarComposition::isTab(ControlPageId id) const {
    return std::find(tabs.begin(), tabs.end(), id) != tabs.end();
}

// The pointer refers to an element of pages, so it is good only while this composition lives and
// its page list is unchanged. Null means the type does not have the page.
const ControlPageArgs* ControlBarComposition::args(ControlPageId id) const {
    for (const ControlPageArgs& a : pages) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

}  // namespace qv
