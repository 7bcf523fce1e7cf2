/*
 * Holds the constant description of each control-bar page slot: its class name, tab title and
 * kind. Lookup is by position, with the page id used directly as the array index, so the rows must
 * stand in the order of the ControlPageId enumeration. A compile-time check compares each row's id
 * with its position and stops the build when they disagree. controlPageClass() relies on that
 * check and does no search of its own.
 */
#include "display/window/ControlPageId.h"

#include <array>

namespace qv {
namespace {

using K = ControlPageKind;
using P = ControlPageId;

// A new page id needs a row at the same position here. The class name is no unique key: the four
// side-scan channel pages share one, and so do the two sub-bottom channel pages. Only the id tells
// them apart.
constexpr std::array<ControlPageClass, kControlPageCount> kClasses{{
    {P::Transmit, "proppageTransmit", "Transmit", K::Transmit},
    {P::TransmitMP, "proppageTransmitMP", "Towfish Control", K::Transmit},
    {P::TransmitSB, "proppageTransmitSB", "Sub-Bottom Control", K::Transmit},
    {P::TransmitSAS, "proppageTransmitSAS", "Towfish Control", K::Transmit},
    {P::TransmitVYR, "proppageTransmitVYR", "Towfish Control", K::Transmit},
    {P::TransmitMardis, "transmitMardisPropPage", "Towfish Control", K::Transmit},
    {P::TransmitMardisC, "proppageTransmitMardisC", "Towfish Control", K::Transmit},
    {P::TransmitDashelMP, "transmitDashelMPPropPage", "Towfish Control", K::Transmit},
    {P::TransmitTesmir, "transmitTesmirPropPage", "Sidescan Control", K::Transmit},
    {P::TransmitMardisDF, "proppageTransmitMardisDF", "Towfish Control", K::Transmit},
    {P::TransmitUlvain, "transmitUlvainPropPage", "Sidescan Control", K::Transmit},
    {P::TransmitSBPP, "proppageTransmitSBPP", "Towfish Control", K::Transmit},
    {P::TransmitWendrik3, "transmitWendrik_3PropPage", "Sidescan Control", K::Transmit},
    {P::TransmitNemtor3, "transmitNemtor_3PropPage", "Sidescan Control", K::Transmit},
    {P::TransmitGantorB, "transmitGantorBPropPage", "Sidescan Control", K::Transmit},
    {P::Receive, "proppageReceive", "Signal", K::Signal},
    {P::ReceiveC, "proppageReceiveC", "Signal", K::Signal},
    {P::Display, "proppageDisplay", "Video Gains", K::Display},
    {P::DisplaySS, "proppageDisplaySS", "Video Gains", K::Display},
    {P::DisplaySB, "proppageDisplaySB", "Sub-Bottom Video Gains", K::Display},
    {P::DisplaySBPP, "proppageDisplaySBPP", "Video Gains", K::Display},
    {P::DisplayVYR, "proppageDisplayVYR", "Video Gains", K::Display},
    {P::DisplayThree, "proppageDisplayThree", "Video Gains", K::Display},
    {P::ChannelMotionTolerant, "proppageSSChan", "", K::Channel},
    {P::ChannelLow, "proppageSSChan", "", K::Channel},
    {P::ChannelHigh, "proppageSSChan", "", K::Channel},
    {P::ChannelVeryHigh, "proppageSSChan", "", K::Channel},
    {P::SubBottomChannel, "proppageSBChan", "", K::Channel},
    {P::SubBottomChannel2, "proppageSBChan", "", K::Channel},
    {P::Format, "proppageFormat", "Display", K::Display},
    {P::FormatSS, "proppageFormatSS", "Display", K::Display},
    {P::FormatSB, "proppageFormatSB", "Sub-Bottom Display", K::Display},
    {P::FormatSBPP, "proppageFormatSBPP", "Display", K::Display},
    {P::FormatThree, "proppageFormatThree", "Display", K::Display},
    {P::Heave, "proppageHeave", "Heave", K::Display},
    {P::Motif, "proppageMotif", "Grids", K::Display},
    {P::MotifSS, "proppageMotifSS", "Grids", K::Display},
    {P::MotifSB, "proppageMotifSB", "Sub-Bottom Grids", K::Display},
    {P::BottomVYR, "proppageBottomVYR", "Ice Track", K::Display},
    {P::BottomSS, "proppageBottomSS", "Bottom Track", K::Display},
    {P::BottomGantor, "proppageBottomGantor", "Bottom Track", K::Display},
    {P::BottomSB, "proppageBottomSB", "Bottom Track", K::Display},
    {P::BottomSBPP, "proppageBottomSBPP", "Bottom Track", K::Display},
    {P::PrintControlMP, "proppagePrintControlMP", "Printer", K::Display},
    {P::PrintControlSS, "proppagePrintControlSS", "Printer", K::Display},
    {P::PrintControlGEO, "proppagePrintControlGEO", "Printer", K::Display},
    // The image-capture pages take their captions from their own dialogs; these are ours.
    // The navigation-file page's is its dialog's caption.
    {P::ImageCaptureSingle, "PropPageImageCaptureControlSingle", "Image Capture", K::ImageCapture},
    {P::ImageCaptureDual, "PropPageImageCaptureControlDual", "Image Capture", K::ImageCapture},
    {P::ImageCaptureWendrik3, "PropPageImageCaptureControlWendrik3", "Image Capture",
     K::ImageCapture},
    {P::NavFile, "PropPageNavFileControl", "Nav File", K::NavFile},
    {P::Playback, "proppagePlayback", "Disk", K::Disk},
    {P::StatusAlt, "proppageStatusAlt", "Status", K::Status},
}};

// Example: with the Format and FormatSS rows swapped, position 29 would hold the id with index 30
// and the result would be false. A forgotten row is caught as well, since the array's unfilled
// last element is zero-initialised and so has the id Transmit, index 0, instead of its own.
constexpr bool classesInSlotOrder() {
    for (int i = 0; i < kControlPageCount; ++i) {
        if (pageIndex(kClasses[static_cast<size_t>(i)].id) != i) return false;
    }
    return true;
}
static_assert(classesInSlotOrder(), "the class table follows the page table's order");

}  // namespace

// Returns a reference into the constant table, valid for the whole run.
const ControlPageClass& controlPageClass(ControlPageId id) {
    const int i = pageIndex(id);
    // An id outside the table gets the last row instead of reading past the end: Count has index
    // 52, so it yields row 51, the status page. A caller that must tell "no page" apart has to
    // compare with Count before asking.
    return kClasses[static_cast<size_t>(i >= 0 && i < kControlPageCount ? i
                                                                        : kControlPageCount - 1)];
}

}  // namespace qv
