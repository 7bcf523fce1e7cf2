#include "display/window/ControlBarComposition.h"

#include <algorithm>

namespace qv {
namespace {

using P = ControlPageId;

// Stands in a tab list for the type's image-capture page (none for some types).
constexpr P kImageCapture = P::Count;

struct TypeRange {
    int first;
    int last;
};

enum class Edition : uint8_t { Any, Survey, Review };

struct Row {
    std::vector<TypeRange> types;
    Edition edition;
    std::vector<P> tabs;
    std::vector<P> madeOnly;  // pages made that are not tabs
};

// The tabs of the plain two-frequency systems; the transmit rows put their page in front.
#define QV_TYPE0_TABS                                                                            \
    P::Display, P::Format, P::Playback, P::BottomSS, P::Motif, kImageCapture, P::PrintControlSS, \
        P::StatusAlt
#define QV_TYPE1_TABS_AFTER_TRANSMIT                                                       \
    P::DisplaySS, P::FormatSS, P::Playback, P::BottomSS, P::PrintControlMP, kImageCapture, \
        P::MotifSS, P::StatusAlt

// clang-format off
const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
    {{{0, 0}}, Edition::Any, {QV_TYPE0_TABS, P::Receive}, {}},
    {{{4, 4}, {14, 15}}, Edition::Any, {P::Transmit, QV_TYPE0_TABS, P::Receive}, {}},
    {{{13, 13}, {67, 67}}, Edition::Any, {P::TransmitMardisC, QV_TYPE0_TABS, P::Receive}, {}},
    {{{1, 1}}, Edition::Any, {P::TransmitMP, QV_TYPE1_TABS_AFTER_TRANSMIT}, {}},
    {{{12, 12}}, Edition::Any, {P::TransmitSAS, QV_TYPE1_TABS_AFTER_TRANSMIT}, {}},
    {{{30, 30}}, Edition::Any, {P::TransmitMardisDF, QV_TYPE1_TABS_AFTER_TRANSMIT}, {}},
    {{{18, 18}}, Edition::Any,
     {P::TransmitVYR, P::DisplayVYR, P::FormatSS, P::Playback, P::BottomVYR, kImageCapture, P::MotifSS,
      P::StatusAlt}, {}},
    {{{20, 20}, {28, 28}, {32, 32}, {37, 40}}, Edition::Any, {P::TransmitMardis, QV_TYPE0_TABS}, {}},
    {{{22, 22}, {26, 26}, {47, 47}}, Edition::Any, {P::TransmitDashelMP, QV_TYPE0_TABS}, {}},
    {{{27, 27}, {33, 33}}, Edition::Any,
     {P::TransmitTesmir, P::DisplaySS, P::FormatSS, P::ChannelMotionTolerant, P::Playback, P::MotifSS,
      kImageCapture, P::StatusAlt}, {}},
    {{{41, 46}}, Edition::Any,
     {P::TransmitUlvain, P::Display, P::Format, P::ChannelMotionTolerant, P::Playback, P::BottomSS, P::Motif,
      kImageCapture, P::StatusAlt}, {}},
    {{{52, 53}}, Edition::Any,
     {P::TransmitUlvain, P::Display, P::Format, P::Playback, P::BottomSS, P::Motif, kImageCapture,
      P::StatusAlt}, {}},
    {{{50, 51}}, Edition::Any,
     {P::TransmitUlvain, P::Display, P::Format, P::Motif, P::TransmitSB, P::DisplaySB, P::FormatSB, P::MotifSB,
      P::Playback, P::NavFile, P::StatusAlt},
     {P::BottomSS, P::ChannelMotionTolerant}},
    {{{5, 5}, {64, 65}}, Edition::Any,
     {P::TransmitSB, P::DisplaySB, P::FormatSB, P::Playback, P::NavFile, P::BottomSB, P::MotifSB, P::Heave,
      kImageCapture, P::PrintControlGEO, P::StatusAlt}, {}},
    {{{48, 49}, {68, 68}}, Edition::Any,
     {P::TransmitSBPP, P::DisplaySBPP, P::FormatSBPP, P::Playback, P::NavFile, P::BottomSBPP, P::MotifSB,
      P::Heave, kImageCapture, P::PrintControlGEO, P::StatusAlt}, {}},
    {{{29, 29}}, Edition::Any, {P::StatusAlt, P::ReceiveC}, {P::Playback}},
    {{{54, 56}}, Edition::Any, {P::TransmitWendrik3, P::TransmitSBPP, P::Playback}, {P::StatusAlt}},
    {{{57, 59}}, Edition::Any,
     {P::TransmitWendrik3, P::TransmitSB, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh,
      P::ChannelMotionTolerant, P::SubBottomChannel, P::Playback, P::NavFile, kImageCapture, P::StatusAlt}, {}},
    {{{69, 74}}, Edition::Any,
     {P::TransmitGantorB, P::TransmitSB, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh,
      P::ChannelMotionTolerant, P::SubBottomChannel, P::Playback, P::NavFile, P::BottomGantor, P::Heave,
      kImageCapture, P::StatusAlt}, {}},
    {{{75, 75}}, Edition::Any,
     {P::TransmitNemtor3, P::TransmitSB, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh, P::SubBottomChannel,
      P::Playback, P::NavFile, P::BottomGantor, P::Heave, kImageCapture, P::StatusAlt}, {}},
    {{{66, 66}}, Edition::Any,
     {P::TransmitNemtor3, P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh, P::Playback, P::BottomSS,
      P::StatusAlt}, {}},
    {{{62, 62}}, Edition::Survey, {P::TransmitMardis, P::StatusAlt}, {P::Playback}},
    {{{62, 62}}, Edition::Review, {P::Playback, P::StatusAlt}, {P::TransmitMardis}},
    };
    return kRows;
}
// clang-format on

#undef QV_TYPE0_TABS
#undef QV_TYPE1_TABS_AFTER_TRANSMIT

// Types whose page creation first marks the transmit controls available.
constexpr TypeRange kTransmitControlTypes[] = {{1, 1},   {4, 4},   {12, 12}, {14, 15}, {18, 18},
                                               {20, 20}, {22, 22}, {26, 28}, {30, 30}, {32, 33},
                                               {37, 47}, {50, 53}, {62, 62}};
constexpr TypeRange kDualCaptureTypes[] = {{0, 0},   {4, 4},   {13, 15}, {20, 20},
                                           {22, 22}, {26, 26}, {28, 28}, {32, 32},
                                           {37, 49}, {52, 53}, {67, 68}};
constexpr TypeRange kSingleCaptureTypes[] = {{1, 1},   {5, 5},   {12, 12}, {18, 18},
                                             {27, 27}, {30, 30}, {33, 33}, {64, 65}};
constexpr TypeRange kWendrik3CaptureTypes[] = {{57, 59}, {69, 75}};

template <class Ranges>
bool inRanges(const Ranges& ranges, int type) {
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [type](const TypeRange& r) { return type >= r.first && type <= r.last; });
}

ControlPageArgs argsFor(P id, int systemType) {
    ControlPageArgs a;
    a.id = id;
    a.title = controlPageClass(id).tabTitle;
    switch (id) {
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
        case P::NavFile:
            a.navFileCount = (systemType == 48 || systemType == 49 || systemType == 68) ? 2 : 1;
            break;
        case P::ImageCaptureSingle:
            a.displayChannel = (systemType == 5 || systemType == 64 || systemType == 65) ? 0 : 2;
            break;
        default:
            break;
    }
    return a;
}

}  // namespace

ControlPageId imageCapturePageFor(int systemType) {
    if (inRanges(kDualCaptureTypes, systemType)) return P::ImageCaptureDual;
    if (inRanges(kSingleCaptureTypes, systemType)) return P::ImageCaptureSingle;
    if (inRanges(kWendrik3CaptureTypes, systemType)) return P::ImageCaptureWendrik3;
    return P::Count;
}

ControlBarComposition controlBarComposition(int systemType, bool noSaveMode) {
    ControlBarComposition c;
    c.transmitControlsAvailable = inRanges(kTransmitControlTypes, systemType);
    const Edition edition = noSaveMode ? Edition::Review : Edition::Survey;
    bool made[kControlPageCount] = {};
    for (const Row& row : rows()) {
        if (!inRanges(row.types, systemType)) continue;
        if (row.edition != Edition::Any && row.edition != edition) continue;
        for (P id : row.tabs) {
            if (id == kImageCapture) id = imageCapturePageFor(systemType);
            if (id == P::Count) continue;
            c.tabs.push_back(id);
            made[pageIndex(id)] = true;
        }
        for (P id : row.madeOnly) made[pageIndex(id)] = true;
        break;
    }
    // Every type has the disk and status pages, shown or not.
    made[pageIndex(P::Playback)] = true;
    made[pageIndex(P::StatusAlt)] = true;
    for (int i = 0; i < kControlPageCount; ++i) {
        if (made[i]) c.pages.push_back(argsFor(static_cast<P>(i), systemType));
    }
    return c;
}

bool ControlBarComposition::has(ControlPageId id) const {
    return args(id) != nullptr;
}

bool ControlBarComposition::isTab(ControlPageId id) const {
    return std::find(tabs.begin(), tabs.end(), id) != tabs.end();
}

const ControlPageArgs* ControlBarComposition::args(ControlPageId id) const {
    for (const ControlPageArgs& a : pages) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

}  // namespace qv
