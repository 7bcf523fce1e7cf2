#pragma once
// The control bar's page classes, one per slot of the display window's page table, in the
// table's order. A page class exists at most once per window.

#include <cstdint>
#include <string_view>

namespace qv {

enum class ControlPageId : uint8_t {
    Transmit,
    TransmitMP,
    TransmitSB,
    TransmitSAS,
    TransmitVYR,
    TransmitMardis,
    TransmitMardisC,
    TransmitDashelMP,
    TransmitTesmir,
    TransmitMardisDF,
    TransmitUlvain,
    TransmitSBPP,
    TransmitWendrik3,
    TransmitNemtor3,
    TransmitGantorB,
    Receive,
    ReceiveC,
    Display,
    DisplaySS,
    DisplaySB,
    DisplaySBPP,
    DisplayVYR,
    DisplayThree,
    ChannelMotionTolerant,
    ChannelLow,
    ChannelHigh,
    ChannelVeryHigh,
    SubBottomChannel,
    SubBottomChannel2,
    Format,
    FormatSS,
    FormatSB,
    FormatSBPP,
    FormatThree,
    Heave,
    Motif,
    MotifSS,
    MotifSB,
    BottomVYR,
    BottomSS,
    BottomGantor,
    BottomSB,
    BottomSBPP,
    PrintControlMP,
    PrintControlSS,
    PrintControlGEO,
    ImageCaptureSingle,
    ImageCaptureDual,
    ImageCaptureWendrik3,
    NavFile,
    Playback,
    StatusAlt,
    Count
};

inline constexpr int kControlPageCount = static_cast<int>(ControlPageId::Count);

inline constexpr int pageIndex(ControlPageId id) {
    return static_cast<int>(id);
}

// What kind of page a class is: who constructs it with what, and whether the display
// document feeds it the latest ping's meters.
enum class ControlPageKind : uint8_t {
    Transmit,
    Signal,
    Display,
    Channel,
    Disk,
    Status,
    NavFile,
    ImageCapture
};

struct ControlPageClass {
    ControlPageId id;
    std::string_view className;  // the class name the page code uses
    std::string_view tabTitle;   // empty: the constructor is given the title
    ControlPageKind kind;
};

// The class of a slot; every id below Count has one.
const ControlPageClass& controlPageClass(ControlPageId id);

}  // namespace qv
