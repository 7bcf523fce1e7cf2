#include "core/app/FrameTraits.h"

#include <array>
#include <initializer_list>

#include "core/app/SystemTypeTable.h"

namespace qv {

namespace {

constexpr bool in(int type, std::initializer_list<int> types) {
    for (int t : types)
        if (t == type) return true;
    return false;
}
constexpr bool within(int type, int first, int last) { return type >= first && type <= last; }

constexpr ToolbarSet toolbarSetOf(int t) {
    if (t == 75) return ToolbarSet::Gantor;
    if (in(t, {5, 64, 65})) return ToolbarSet::SubBottom;
    if (in(t, {48, 68})) return ToolbarSet::SubBottomPair;
    if (t == 49) return ToolbarSet::SubBottomPairB;
    if (in(t, {4, 14, 15, 20, 26, 28, 32, 47}) || within(t, 37, 46) || within(t, 50, 53))
        return ToolbarSet::DualSideScan;
    if (in(t, {13, 22, 67})) return ToolbarSet::Mardis;
    if (t == 66) return ToolbarSet::ThreeFrequency;
    if (in(t, {27, 33})) return ToolbarSet::Tesmir;
    if (within(t, 57, 59) || within(t, 69, 74)) return ToolbarSet::FourFrequency;
    if (within(t, 54, 56)) return ToolbarSet::None;
    if (t == 62) return ToolbarSet::Survey;
    if (t == 29) return ToolbarSet::Interface;
    if (t == 18) return ToolbarSet::IceProfiling;
    if (t == 1) return ToolbarSet::MultiPulse;
    if (in(t, {12, 30})) return ToolbarSet::Dashel;
    return ToolbarSet::Playback;
}

constexpr DisplayDialog displayDialogOf(int t) {
    using D = DisplayDialog;
    if (in(t, {0, 4, 13, 14, 15, 20, 22, 26, 28, 29, 32, 47, 67}) || within(t, 37, 40)) return D::SS;
    if (in(t, {1, 12, 30})) return D::ZVL;
    if (in(t, {5, 48, 49, 64, 65, 68})) return D::SB;
    if (t == 18) return D::VYR;
    if (in(t, {27, 33})) return D::Tesmir;
    if (within(t, 41, 46) || within(t, 54, 56)) return D::UlvainA;
    if (within(t, 50, 53)) return D::Ulvain;
    if (within(t, 57, 59) || within(t, 69, 74)) return D::Wendrik3;
    if (t == 62) return D::Nerrin;
    if (t == 66) return D::Nemtor3;
    if (t == 75) return D::Gantor;
    return D::None;
}

constexpr SonarDialogTraits sonarDialogsOf(int t) {
    using E = TriggerExternalCheck;
    SonarDialogTraits d;
    d.transmitLevelSlot = in(t, {5, 48, 49, 64, 65, 68}) ? 0 : 1;
    d.pulseModeChoice = t == 27;
    d.pressureSensorSlot = t == 68 ? 0 : 1;
    const uint8_t pair = kMasterHigh | kMasterLow;
    if (in(t, {4, 14, 15, 22, 32, 39, 40, 43, 44}) || within(t, 50, 53)) {
        d.triggerExternal = E::Shown;
        d.triggerMasters = pair | kMasterSubBottom;
    } else if (in(t, {13, 20, 26, 37, 38, 41, 42, 45, 46, 47, 67})) {
        d.triggerExternal = E::Shown;
        d.triggerMasters = pair;
    } else if (within(t, 54, 59) || within(t, 69, 75)) {
        d.triggerExternal = E::Shown;
        d.triggerMasters = kMasterVeryHigh | pair | kMasterSubBottom;
    } else if (t == 66) {
        d.triggerExternal = E::Shown;
        d.triggerMasters = kMasterVeryHigh | pair;
    } else if (in(t, {12, 30, 31})) {
        d.triggerExternal = E::Shown;
    } else if (t == 28) {
        d.triggerMasters = pair;
    } else if (in(t, {5, 48, 65, 68})) {
        d.triggerExternal = E::UnlessExternalKavrin;
    }
    return d;
}

constexpr ConnectionWindow connectionWindowOf(int t) {
    using C = ConnectionWindow;
    if (in(t, {0, 1, 5, 12, 13, 18, 20, 26, 28, 30, 37, 38, 62, 75}) || within(t, 48, 51) || within(t, 54, 56) ||
        within(t, 64, 71))
        return C::Single;
    if (in(t, {27, 33, 41, 42, 45, 46})) return C::Tesmir;
    if (t == 29) return C::Four;
    if (in(t, {43, 44, 52, 53}) || within(t, 57, 59) || within(t, 72, 74)) return C::WendrikSB;
    return C::Pair;
}

constexpr StatusPageSensors statusPageOf(int t) {
    using S = StatusPageSensors;
    if (in(t, {1, 30})) return S::TowfishSplit;
    if (in(t, {5, 48, 49, 64, 65, 68})) return S::AltitudeOnly;
    if (t == 12) return S::Ice;
    if (t == 18) return S::IceDraft;
    if (t == 62) return S::SurveyUnits;
    if (in(t, {0, 4, 6, 13, 14, 15, 20, 22, 26, 27, 28, 29, 32, 33, 66, 67}) || within(t, 37, 47) || within(t, 50, 59) ||
        within(t, 69, 75))
        return S::Towfish;
    return S::None;
}

constexpr WindowCommandTraits windowCommandsOf(int t) {
    WindowCommandTraits w;
    using S = SerialPortsDialog;
    if (t == 1) w.serialPorts = S::Serial;
    else if (in(t, {5, 48, 49, 64, 65, 68})) w.serialPorts = S::SerialF;
    else if (in(t, {52, 53})) w.serialPorts = S::SerialD;
    else if (t == 62) w.serialPorts = S::Nerrin;
    else if (in(t, {4, 12, 13, 14, 15, 18, 20, 22, 26, 27, 28, 29, 30, 32, 33, 50, 51, 66, 67}) ||
             within(t, 37, 47) || within(t, 54, 59) || within(t, 69, 75))
        w.serialPorts = S::SerialC;

    using A = AdvancedControls;
    if (in(t, {28, 62}) || within(t, 37, 40)) w.advancedA = A::Lumiro;
    else if (within(t, 41, 46) || within(t, 50, 53)) w.advancedA = A::Ulvain;
    else if (t == 47) w.advancedA = A::SLMPDF;
    else if (within(t, 54, 59) || within(t, 69, 75)) w.advancedA = A::AUV;
    else if (t == 66) w.advancedA = A::Nemtor3;
    if (t == 18) w.advancedB = A::VKR;
    else if (in(t, {27, 33})) w.advancedB = A::Tesmir;

    if (in(t, {1, 13, 20, 26, 30, 32, 47, 66, 67})) w.externalDevice = ExternalDeviceDialog::Plain;
    else if (in(t, {4, 12, 14, 15, 22, 28, 62}) || within(t, 37, 40) || within(t, 68, 75))
        w.externalDevice = ExternalDeviceDialog::One;

    if (in(t, {1, 26, 27, 47})) w.pulseCalibration = PulseCalibrationDialog::MultiPulse;
    else if (in(t, {13, 22, 67})) w.pulseCalibration = PulseCalibrationDialog::Mardis;
    if (in(t, {1, 27})) w.calibrationSlots = CalibrationSlots::Slot1;
    else if (in(t, {13, 22, 67})) w.calibrationSlots = CalibrationSlots::Slots1And2;
    else if (t == 26) w.calibrationSlots = CalibrationSlots::LowOffHighOn;
    else if (t == 47) w.calibrationSlots = CalibrationSlots::HighOffLowOn;
    return w;
}

constexpr RecordDialogTraits recordDialogOf(int t) {
    RecordDialogTraits r;
    constexpr auto bit = [](int kind) { return static_cast<uint16_t>(1u << kind); };
    const bool combined = within(t, 57, 59) || within(t, 69, 75);
    if (in(t, {5, 64, 65})) {
        r.variant = RecordDialog::SegY;
        r.availableKinds = bit(3) | bit(8);
    } else if (in(t, {48, 49, 68})) {
        r.variant = RecordDialog::SegY;
        r.availableKinds = bit(3) | bit(4) | bit(8) | bit(9);
    } else if (combined) {
        r.variant = RecordDialog::Combined;
        r.availableKinds = bit(3) | bit(5) | bit(6) | bit(7) | bit(8);
        r.matchNamesCheck = t != 75;
        r.staveCheck = within(t, 57, 59) || within(t, 69, 71);
    }
    if (in(t, {27, 33, 50, 51}) || within(t, 41, 46)) r.checks = RecordChecks::All;
    else if (within(t, 54, 56)) r.checks = RecordChecks::StaveOnly;
    else if (t == 62) r.checks = RecordChecks::XtfOnly;
    else if (t == 18) r.checks = RecordChecks::None;
    r.xtfStartsNewFile = t == 62;
    return r;
}

constexpr HealthTraits healthOf(int t) {
    HealthTraits h;
    if (in(t, {1, 4, 18, 20, 22, 26, 28, 30, 32, 47, 62, 66, 67, 75}) || within(t, 12, 15) || within(t, 37, 40))
        h.group = HealthGroup::SideScan;
    else if (in(t, {5, 48, 49, 64, 65, 68}))
        h.group = HealthGroup::SubBottom;
    else if (in(t, {27, 33}) || within(t, 41, 46) || within(t, 50, 59) || within(t, 69, 74))
        h.group = HealthGroup::Bathymetric;
    if (in(t, {27, 33, 50, 51}) || within(t, 41, 46) || within(t, 54, 59))
        h.target = SonarTarget::SonarElectronics;
    else if (in(t, {49, 64}))
        h.target = SonarTarget::QuorvaneSidescan;
    h.headlineOnly = in(t, {49, 64});
    h.diagnosticsLink = !(in(t, {27, 28, 33, 62}) || within(t, 37, 46) || within(t, 50, 59) || within(t, 69, 74));
    h.fahrenheit = t == 18;
    return h;
}

constexpr StatusPaneRule statusPanesOf(int t) {
    switch (toolbarSetOf(t)) {
        case ToolbarSet::Gantor:
        case ToolbarSet::SubBottom:
        case ToolbarSet::SubBottomPair:
        case ToolbarSet::SubBottomPairB:
        case ToolbarSet::Survey:
        case ToolbarSet::IceProfiling:
        case ToolbarSet::Dashel:
            return StatusPaneRule::A6;
        case ToolbarSet::DualSideScan:
            return in(t, {26, 47}) ? StatusPaneRule::A6 : StatusPaneRule::A6OrB6;
        case ToolbarSet::Mardis:
        case ToolbarSet::MultiPulse:
            return StatusPaneRule::A8;
        case ToolbarSet::ThreeFrequency:
            return StatusPaneRule::A7;
        case ToolbarSet::Tesmir:
        case ToolbarSet::FourFrequency:
        case ToolbarSet::None:
            return StatusPaneRule::B6;
        case ToolbarSet::Interface:
            return StatusPaneRule::C3;
        case ToolbarSet::Playback:
            return StatusPaneRule::E3;
    }
    return StatusPaneRule::E3;
}

constexpr ToolbarBands bandsOf(int t) {
    if (t == 0) return ToolbarBands::Playback;
    if (in(t, {4, 14, 15, 20, 26, 28, 32}) || within(t, 37, 47) || within(t, 50, 53))
        return ToolbarBands::DualSideScan;
    if (in(t, {13, 22, 67})) return ToolbarBands::Mardis;
    if (t == 29) return ToolbarBands::Interface;
    if (in(t, {48, 49, 68})) return ToolbarBands::SubBottomPair;
    if (within(t, 57, 59) || within(t, 69, 75)) return ToolbarBands::FourFrequency;
    if (t == 62) return ToolbarBands::Survey;
    if (t == 66) return ToolbarBands::ThreeFrequency;
    if (within(t, 54, 56)) return ToolbarBands::None;
    return ToolbarBands::FaceOnly;
}

constexpr StatusLineTraits statusLineOf(int t) {
    using C = StatusCounters;
    auto row = [](C counters, int powerKind, int layout, bool fixed, bool pulseShown) {
        StatusLineTraits s;
        s.counters = counters;
        s.powerKind = static_cast<int8_t>(powerKind);
        s.layout = static_cast<uint8_t>(layout);
        s.fixedLayout = fixed;
        s.pulseShown = pulseShown;
        return s;
    };
    StatusLineTraits s;
    if (in(t, {0, 4, 13, 14, 15, 20, 22, 26, 28, 32, 37, 38, 47, 67})) s = row(C::SslSsh, -1, 0, false, true);
    else if (in(t, {1, 12, 30})) s = row(C::PingSsl, -1, 0, false, true);
    else if (in(t, {39, 40})) s = row(C::SbSslSsh, -1, 0, false, true);
    else if (t == 66) s = row(C::SslSshSsv, -1, 0, false, true);
    else if (in(t, {5, 64, 65})) s = row(C::PingSb, -1, 2, false, true);
    else if (t == 6) s = row(C::SbSslSshWide, -1, 2, false, true);
    else if (in(t, {27, 33})) s = row(C::PingSsl, 2, 4, false, true);
    else if (in(t, {41, 45})) s = row(C::SslSsh, 2, 4, false, true);
    else if (in(t, {42, 46})) s = row(C::SslSsh, 4, 4, false, true);
    else if (in(t, {43, 50, 52})) s = row(C::SbSslSsh, 2, 4, false, true);
    else if (in(t, {44, 51, 53})) s = row(C::SbSslSsh, 4, 4, false, true);
    else if (t == 18) s = row(C::PingSsl, -1, 8, false, true);
    else if (t == 29) s = row(C::SbSslSsh, -1, 10, false, true);
    else if (in(t, {48, 49, 68})) s = row(C::PingSb, -1, 12, false, true);
    else if (t == 62) s = row(C::SslSsh, -1, 14, false, true);
    else if (within(t, 54, 56)) s = row(C::SbSslSshSsv, -1, 6, true, true);
    else if (in(t, {57, 69, 72})) s = row(C::SbSslSshSsv, 2, 2, true, false);
    else if (in(t, {58, 70, 73})) s = row(C::SbSslSshSsv, 4, 2, true, false);
    else if (in(t, {59, 71, 74})) s = row(C::SbSslSshSsv, 6, 2, true, false);
    else if (t == 75) s = row(C::SbSslSshSsv, 0, 2, true, false);

    s.secondSubBottom = in(t, {48, 49, 68});
    s.depthFromPing = in(t, {66, 75});
    s.oneStatusBar = t == 62;
    s.surveySpeedPane = t == 62;
    // The periodic health query goes to the sub-bottom slot on the sub-bottom models, to the
    // first side-scan slot elsewhere; the models below have no sonar to ask.
    if (t < 0 || in(t, {0, 2, 3, 16, 17, 19, 21, 31, 52, 53, 60, 61, 63}) || within(t, 6, 11) || within(t, 23, 25) ||
        within(t, 34, 36))
        s.healthQuerySlot = -1;
    else if (in(t, {5, 48, 49, 64, 65, 68}))
        s.healthQuerySlot = 0;
    else
        s.healthQuerySlot = 1;
    if (t == 1) s.signalPane = SignalPane::FirstPinging;
    else if (t == 66) s.signalPane = SignalPane::FirstPingingThirdSlot;
    else if (in(t, {13, 22, 67})) s.signalPane = SignalPane::PulseMode;
    s.agcPane = in(t, {1, 13, 22, 67});
    s.panes = t == 0 ? IndicatorPanes::Record : t == 29 ? IndicatorPanes::Link : IndicatorPanes::Sonar;
    return s;
}

constexpr QuickControlTraits quickControlsOf(int t) {
    using L = RangeLadder;
    QuickControlTraits q;
    if (t == 1) q.slot1Ladder = L::Type1;
    else if (t == 18) q.slot1Ladder = L::Yards;
    else if (in(t, {27, 33})) q.slot1Ladder = L::Tesmir;
    else if (t == 62) q.slot1Ladder = L::SurveyUnits;
    else if (in(t, {4, 20, 22, 26, 28, 30, 32, 66, 67}) || within(t, 12, 15) || within(t, 37, 47) ||
             within(t, 50, 53) || within(t, 69, 75))
        q.slot1Ladder = L::Common;

    if (in(t, {4, 20, 22, 32, 67}) || within(t, 13, 15) || within(t, 37, 40)) q.slot2Ladder = L::Wide;
    else if (in(t, {26, 28}) || within(t, 41, 47) || within(t, 50, 53)) q.slot2Ladder = L::Short;
    else if (t == 62) q.slot2Ladder = L::SurveyUnits;

    if (in(t, {1, 12, 18, 27, 30, 33})) q.transmitSwitch = TransmitSwitch::SideScan;
    else if (in(t, {4, 14, 15, 20, 26, 28, 32, 62}) || within(t, 37, 47) || within(t, 50, 53))
        q.transmitSwitch = TransmitSwitch::SideScanPair;
    else if (in(t, {5, 48, 49, 64, 65, 68})) q.transmitSwitch = TransmitSwitch::SubBottom;

    // These models ping through the pulse calibration while the other slot runs a pulse mode.
    if (t == 26) q.transmitOnHeldByPulseModeOf = 2;
    if (t == 47) q.sonarOnHeldByPulseModeOf = 1;

    if (t == 18) q.rangeUnits = RangeBoxUnits::Yards;
    else if (t == 62) q.rangeUnits = RangeBoxUnits::Survey;
    q.tight1216 = !(in(t, {4, 20, 22, 30, 31, 32, 67}) || within(t, 13, 15) || within(t, 37, 40));
    q.tight1275 = !(in(t, {4, 14, 15, 20, 32}) || within(t, 37, 40));
    if (t == 64) q.arraySelection = ArraySelectionItem::ThirdMenu;
    else if (t == 75) q.arraySelection = ArraySelectionItem::ThirdMenuSeventhItem;
    return q;
}

constexpr FrameTraits traitsOf(int t) {
    FrameTraits f;
    f.toolbars = toolbarSetOf(t);
    f.statusPanes = statusPanesOf(t);
    f.bands = bandsOf(t);

    // The layout reset.
    if (in(t, {0, 29, 50, 51})) {
        f.layoutReset = LayoutReset::SingleToolbar;
        f.paneRatios = PaneRatios::Standard;
    } else if (in(t, {1, 12, 18, 27, 30, 33})) {
        f.layoutReset = LayoutReset::SingleToolbar;
        f.paneRatios = PaneRatios::SingleSideScan;
    } else if (in(t, {4, 14, 15, 20, 26, 28, 32, 52, 53, 13, 22, 67}) || within(t, 37, 47)) {
        f.layoutReset = LayoutReset::ByPingState;
        f.paneRatios = PaneRatios::Standard;
    } else if (in(t, {5, 48, 49, 64, 65, 68})) {
        f.layoutReset = LayoutReset::SingleToolbar;
    } else if (within(t, 54, 56)) {
        f.layoutReset = LayoutReset::ShowControls;
    } else if (within(t, 57, 59) || within(t, 69, 74)) {
        f.layoutReset = LayoutReset::FrequencyToolbar;
        f.resetFloatingFrames = 0b111111;
    } else if (t == 62) {
        f.layoutReset = LayoutReset::Survey;
    } else if (t == 66) {
        f.layoutReset = LayoutReset::FrequencyToolbar;
        f.resetFloatingFrames = 0b001110;
    } else if (t == 75) {
        f.layoutReset = LayoutReset::FrequencyToolbar;
        f.resetFloatingFrames = 0b111110;
    }

    if (in(t, {4, 14, 15, 20, 26, 28, 32}) || within(t, 37, 47) || within(t, 50, 53))
        f.pingArrangement = PingArrangement::DualSideScan;
    else if (in(t, {13, 22, 67}))
        f.pingArrangement = PingArrangement::Mardis;
    else if (t == 62)
        f.pingArrangement = PingArrangement::Survey;

    if (in(t, {0, 29, 50, 51}))
        f.singleToolbar = SingleToolbar::Idle;
    else if (in(t, {1, 12, 18, 27, 30, 33}))
        f.singleToolbar = SingleToolbar::SideScan;
    else if (in(t, {5, 48, 49, 64, 65, 68}))
        f.singleToolbar = SingleToolbar::SubBottom;

    if (in(t, {1, 12, 27, 30, 33}))
        f.toolbarSwap = ToolbarSwap::SideScan;
    else if (in(t, {4, 14, 15, 20, 26, 28, 32, 62}) || within(t, 37, 47) || within(t, 50, 53))
        f.toolbarSwap = ToolbarSwap::DualSideScan;
    else if (in(t, {5, 64, 65}))
        f.toolbarSwap = ToolbarSwap::SubBottom;
    else if (t == 18)
        f.toolbarSwap = ToolbarSwap::IceProfiling;
    else if (in(t, {48, 49, 68}))
        f.toolbarSwap = ToolbarSwap::SubBottomPair;

    // The periodic update's toolbar values and capture windows.
    using A = PrinterArrangement;
    using R = SlotRanges;
    using G = GainGroups;
    using W = SonarModelWindowSet;
    using C = TickCaptures;
    auto row = [](A arrangement, R ranges, G gains, W windows) {
        ToolbarPrinterRow p;
        p.active = true;
        p.arrangement = arrangement;
        p.ranges = ranges;
        p.gains = gains;
        p.windows = windows;
        return p;
    };
    auto step = [&f](ToolbarPrinterRow printer, C captures, bool capturesFirst) {
        f.printer = printer;
        f.printer.captures = captures;
        f.printer.capturesFirst = capturesFirst;
    };
    const ToolbarPrinterRow interface = row(A::IdleSet, R::None, G::Interface, W::None);
    const ToolbarPrinterRow frequencies = row(A::FrequencyToolbar, R::FourFrequencies, G::None, W::AUV);
    ToolbarPrinterRow ice = row(A::SwapBySlot1, R::Slot1, G::SideScan, W::IceProfiling);
    ice.manualValues = true;
    ToolbarPrinterRow vehicle = row(A::None, R::None, G::None, W::AUV);
    vehicle.trimBathymetryMenus = true;
    if (t == 0) step(interface, C::All, true);
    else if (t == 1) step(row(A::SwapBySlot1, R::Slot1, G::SideScan, W::MultiPulse), C::Channel1, false);
    else if (in(t, {4, 14, 15, 20, 28, 32}) || within(t, 37, 46) || within(t, 50, 53))
        step(row(A::ByPingState, R::SixBoxes, G::DualSideScan, W::SideScanChain), C::All, true);
    else if (in(t, {5, 64, 65})) step(row(A::SwapBySlot0, R::None, G::SubBottom, W::ZVL), C::Channel0, false);
    else if (t == 6) step({}, C::All, true);
    else if (in(t, {12, 30})) step(row(A::SwapBySlot1, R::Slot1, G::SideScan, W::ZVL), C::Channel1, false);
    else if (in(t, {13, 67})) step(row(A::ByPingState, R::FourBoxes, G::DualSideScan, W::Mardis), C::All, false);
    else if (t == 18) step(ice, C::Channel1, false);
    else if (t == 22) step(row(A::ByPingState, R::FourBoxes, G::DualSideScan, W::MardisSideScan), C::All, false);
    else if (in(t, {26, 47})) step(row(A::ByPingState, R::SixBoxes, G::DualSideScan, W::Zethra), C::All, false);
    else if (in(t, {27, 33})) step(row(A::SwapBySlot1, R::Slot1, G::SideScan, W::Tesmir), C::Channel1, false);
    else if (t == 29) step(interface, C::None, false);
    else if (in(t, {48, 49, 68})) step(row(A::SwapBySlot0, R::None, G::SubBottomPair, W::ZVL), C::Channel0, false);
    else if (within(t, 54, 56)) step(vehicle, C::None, false);
    else if (within(t, 57, 59) || within(t, 69, 74)) step(frequencies, C::All, true);
    else if (t == 62) step(row(A::ByPingState, R::SurveyBoxes, G::DualSideScan, W::Lumiro), C::None, false);
    else if (t == 66) step(row(A::FrequencyToolbar, R::ThreeFrequencies, G::None, W::Nemtor3), C::None, false);
    else if (t == 75) step(frequencies, C::All, true);

    f.installedArrayPrompt = t == 68;
    f.status = statusLineOf(t);
    f.displayDialog = displayDialogOf(t);
    f.connectionWindow = connectionWindowOf(t);
    f.statusPage = statusPageOf(t);
    f.statusPageSonarSensors = in(t, {27, 33, 50, 51}) || within(t, 41, 46) || within(t, 54, 59);
    f.dualPulse = in(t, {48, 49, 68});
    // The sub-bottom types' peers take the sonar through the sub-bottom link.
    f.connectionLink = in(t, {5, 48, 49, 64, 65, 68}) ? 1 : 0;
    f.quick = quickControlsOf(t);
    f.record = recordDialogOf(t);
    f.health = healthOf(t);
    f.windows = windowCommandsOf(t);
    f.surveyUnitLengths = t == 62;
    f.sonarDialogs = sonarDialogsOf(t);
    f.sonarOptions.surveyModes = in(t, {54, 55, 56, 64, 65, 68, 75});
    f.sonarOptions.transmitterVariants = t == 68;
    f.sonarOptions.switchUnsettles = in(t, {64, 65, 68});
    f.sonarOptions.twoChoiceOnePps = within(t, 43, 46);
    f.iceReadouts = t == 18;
    f.targetLoggingChoice = !in(t, {5, 48, 49, 64, 65, 68});
    return f;
}

constexpr std::array<FrameTraits, kSystemTypeCount> makeTable() {
    std::array<FrameTraits, kSystemTypeCount> table{};
    for (int t = 0; t < kSystemTypeCount; ++t) table[static_cast<size_t>(t)] = traitsOf(t);
    return table;
}

constexpr std::array<FrameTraits, kSystemTypeCount> kTable = makeTable();
constexpr FrameTraits kUnknown = traitsOf(-1);

}  // namespace

const FrameTraits& legacyFrameTraits(int systemType) {
    if (systemType < 0 || systemType >= kSystemTypeCount) return kUnknown;
    return kTable[static_cast<size_t>(systemType)];
}

const FrameTraits& frameTraits(int systemType) {
    static constexpr FrameTraits kDefault{};
    const FrameTraits* profile = systemTypeProfiles(systemType).frame;
    return profile ? *profile : kDefault;
}

}  // namespace qv
