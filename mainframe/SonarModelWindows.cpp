#include "mainframe/SonarModelWindows.h"

namespace qv {

namespace {

using R = ChildRow;
using S = ChildPassStep;
constexpr ChildRule kRC = ChildRule::RefreshOrClose;

constexpr R kControl[] = {R::ControlDialogs};
constexpr R kMultiPulse[] = {R::MultiPulseCalibration};
constexpr R kMardisPulse[] = {R::PulseCalibrationMardis};
constexpr R kSideScanChain[] = {R::AdvancedSSControls, R::AdvancedLumiroControls, R::AdvancedUlvainControls,
                                R::AdvancedAUVControls};
constexpr R kMardisChain[] = {R::AdvancedSSControls, R::AdvancedLumiroControls, R::AdvancedUlvainControls};
constexpr R kZethraChain[] = {R::AdvancedSSControls, R::AdvancedLumiroControls, R::AdvancedSLMPDFControls};
constexpr R kIceChain[] = {R::AdvancedTesmirControls, R::AdvancedUlvainControls, R::AdvancedAUVControls,
                           R::AdvancedVKRControls};
constexpr R kSS[] = {R::AdvancedSSControls};
constexpr R kTesmir[] = {R::AdvancedTesmirControls};
constexpr R kZVL[] = {R::AdvancedZVLControls};
constexpr R kLumiro[] = {R::AdvancedLumiroControls};
constexpr R kNemtor3[] = {R::AdvancedNemtor3Controls};
constexpr R kAUV[] = {R::AdvancedAUVControls};

constexpr S kP1[] = {{S::Each, kRC, kControl}, {S::Each, kRC, kMultiPulse}};
constexpr S kP4[] = {{S::FirstOpen, kRC, kSideScanChain}};
constexpr S kP13[] = {{S::FirstOpen, kRC, kMardisChain}, {S::Each, kRC, kMardisPulse}};
constexpr S kP22[] = {{S::Each, kRC, kSS}, {S::Each, kRC, kMardisPulse}};
// Types 26 and 47 open the pulse calibration window too: without its refresh its deferred
// values would never reach the sonar, so it is refreshed or closed after the chain.
constexpr S kP26[] = {{S::FirstOpen, kRC, kZethraChain}, {S::Each, kRC, kMultiPulse}};
constexpr S kP18[] = {{S::FirstOpen, kRC, kIceChain}};
constexpr S kP27[] = {{S::Each, kRC, kTesmir}, {S::Each, kRC, kMultiPulse}, {S::Each, kRC, kZVL}};
constexpr S kZVLStep[] = {{S::Each, kRC, kZVL}};
constexpr S kP62[] = {{S::Each, kRC, kLumiro}};
constexpr S kP66[] = {{S::Each, kRC, kNemtor3}};
constexpr S kAUVStep[] = {{S::Each, kRC, kAUV}};

}  // namespace

std::span<const ChildPassStep> sonarModelWindowSteps(ToolbarPrinter printer) {
    using P = ToolbarPrinter;
    switch (printer) {
        case P::P1: return kP1;
        case P::P4: return kP4;
        case P::P13: return kP13;
        case P::P22: return kP22;
        case P::P26: return kP26;
        case P::P18: return kP18;
        case P::P27: return kP27;
        case P::P5:
        case P::P12:
        case P::P48: return kZVLStep;
        case P::P62: return kP62;
        case P::P66: return kP66;
        case P::P54:
        case P::P57:
        case P::P75: return kAUVStep;
        case P::P0:
        case P::None: return {};
    }
    return {};
}

PrinterArrangement printerArrangement(ToolbarPrinter printer) {
    using P = ToolbarPrinter;
    using A = PrinterArrangement;
    switch (printer) {
        case P::P0: return A::IdleSet;
        case P::P1:
        case P::P12:
        case P::P18:
        case P::P27: return A::SwapBySlot1;  // printer 27 does what printer 12 does
        case P::P5:
        case P::P48: return A::SwapBySlot0;
        case P::P4:
        case P::P13:
        case P::P22:
        case P::P26:
        case P::P62: return A::ByPingState;
        case P::P57:
        case P::P66:
        case P::P75: return A::FrequencyToolbar;
        case P::P54:
        case P::None: return A::None;
    }
    return A::None;
}

}  // namespace qv
