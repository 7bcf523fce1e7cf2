/*
 * Turns the window set named in a printer row into a fixed list of steps for the child-window
 * pass. Small row arrays are combined into step arrays, and the switch picks one step array for
 * the set. All arrays are constexpr at namespace scope, so the returned span stays valid for the
 * whole program and the caller owns nothing.
 */
#include "mainframe/SonarModelWindows.h"

namespace qv {

namespace {

using R = ChildRow;
using S = ChildPassStep;
constexpr ChildRule kRC = ChildRule::RefreshOrClose;

constexpr R kControl[] = {R::ControlDialogs};
constexpr R kMultiPulse[] = {R::MultiPulseCalibration};
constexpr R kMardisPulse[] = {R::PulseCalibrationMardis};
// The order is a priority: with AdvancedSSControls and AdvancedUlvainControls both open, a
// FirstOpen step handles the first and the second waits.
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

constexpr S kMultiPulseSteps[] = {{S::Each, kRC, kControl}, {S::Each, kRC, kMultiPulse}};
constexpr S kSideScanSteps[] = {{S::FirstOpen, kRC, kSideScanChain}};
// The calibration row is a step of its own, so an open chain window does not hold it back.
constexpr S kMardisSteps[] = {{S::FirstOpen, kRC, kMardisChain}, {S::Each, kRC, kMardisPulse}};
constexpr S kMardisSideScanSteps[] = {{S::Each, kRC, kSS}, {S::Each, kRC, kMardisPulse}};
// Types 26 and 47 open the pulse calibration window too: without its refresh its deferred
// values would never reach the sonar, so it is refreshed or closed after the chain.
constexpr S kZethraSteps[] = {{S::FirstOpen, kRC, kZethraChain}, {S::Each, kRC, kMultiPulse}};
constexpr S kIceSteps[] = {{S::FirstOpen, kRC, kIceChain}};
// Three separate steps rather than a chain, so windows open together are handled in the same pass.
constexpr S kTesmirSteps[] = {{S::Each, kRC, kTesmir}, {S::Each, kRC, kMultiPulse}, {S::Each, kRC, kZVL}};
constexpr S kZVLStep[] = {{S::Each, kRC, kZVL}};
constexpr S kLumiroSteps[] = {{S::Each, kRC, kLumiro}};
constexpr S kNemtor3Steps[] = {{S::Each, kRC, kNemtor3}};
constexpr S kAUVStep[] = {{S::Each, kRC, kAUV}};

}  // namespace

std::span<const ChildPassStep> sonarModelWindowSteps(const ToolbarPrinterRow& printer) {
    using W = SonarModelWindowSet;
    // Without a default label the compiler can warn when a new set has no case here.
    switch (printer.windows) {
        case W::MultiPulse: return kMultiPulseSteps;
        case W::SideScanChain: return kSideScanSteps;
        case W::Mardis: return kMardisSteps;
        case W::MardisSideScan: return kMardisSideScanSteps;
        case W::Zethra: return kZethraSteps;
        case W::IceProfiling: return kIceSteps;
        case W::Tesmir: return kTesmirSteps;
        case W::ZVL: return kZVLStep;
        case W::Lumiro: return kLumiroSteps;
        case W::Nemtor3: return kNemtor3Steps;
        case W::AUV: return kAUVStep;
        case W::None: return {};
    }
    // Reached only by a value outside the listed sets. The empty list, as for None, means that no
    // window is visited.
    return {};
}

}  // namespace qv
