#pragma once
// What the rest of the program needs to know about a sonar model, as named columns of the
// system-type table: every subsystem asks these questions instead of comparing system-type
// numbers, so a new model is one new row of the table.

#include <cstdint>
#include <initializer_list>

namespace qv {

// The control-bar pages of a model and how the display document feeds their meters; each
// family is named after the page that sets it apart.
enum class PageFamily : uint8_t {
    None,
    Receive,                 // playback: the receive page only
    Transmit,                // two-frequency transmit page and the receive page
    TransmitMardisC,         // the Mardis-C transmit page and the receive page
    TransmitMP,              // one-frequency multi-pulse
    TransmitSAS,             // one-frequency side-scan
    TransmitMardisDF,        // one-frequency dynamically focused side-scan
    TransmitVYR,             // the ice-profiling transmit page
    TransmitMardis,          // Mardis transmit page
    TransmitDashelMP,        // Dashel multi-pulse transmit page
    TransmitTesmir,          // one-frequency bathymetric side-scan
    TransmitUlvain,          // two-frequency bathymetric side-scan
    TransmitUlvainRemote,    // as TransmitUlvain without the motion-tolerant page
    TransmitUlvainEmbedded,  // as TransmitUlvain with the sub-bottom pages
    TransmitSB,              // one-channel sub-bottom
    TransmitSBPP,            // dual-frequency sub-bottom
    ReceiveC,                // the external topside edition: status and receive pages
    Wendrik3Vehicle,         // the vehicle's three-frequency transmit page
    Wendrik3,                // three frequencies, sub-bottom and motion-tolerant channel
    GantorB,                 // Gantor three frequencies with bathymetry
    Nemtor3SubBottom,        // Nemtor three frequencies and sub-bottom
    Nemtor3,                 // Nemtor three frequencies
    Survey,                  // the survey edition: transmit or disk page by its mode
};

// Which views the display document has and how traces reach them.
enum class ViewFamily : uint8_t {
    None,
    OneChannel,               // one side-scan pair
    TwoChannel,               // low- and high-frequency side-scan pairs
    OneChannelMotion,         // one pair and the motion-tolerant pair
    TwoChannelMotion,         // two pairs and the motion-tolerant pair
    SubBottom,                // one sub-bottom channel with its reflection view
    DualSubBottom,            // two sub-bottom channels
    ExternalTopside,          // two pairs; sub-bottom traces reach views it does not configure
    TwoChannelSubBottom,      // two pairs over one sub-bottom channel
    ThreeFrequency,           // three side-scan pairs
    ThreeFrequencySubBottom,  // sub-bottom and three pairs
    ThreeFrequencyMotion,     // sub-bottom, three pairs and the motion-tolerant pair
    Survey,                   // two pairs of waterfalls without waveforms
};

// How the sample window of each sonar slot is computed.
enum class SampleWindow : uint8_t {
    Range,                  // every slot's window from its range
    SubBottomAndRange,      // slot 0 from its ADC delay and depth, the others from their range
    SubBottomOnly,          // slot 0 from its ADC delay and depth, the others none
    SubBottomOnlyAdcFirst,  // as SubBottomOnly, the ADC window word sent first
};

// Where the two sonar links connect by default.
enum class SonarLink : uint8_t {
    None,            // no sonar connection is loaded
    Playback,        // loopback, playback only
    Standard,        // the sonar's standard address
    Second,          // the second sonar address
    Third,           // the third sonar address
    LocalAlternate,  // loopback on the alternate ports
    Local,           // loopback: the sonar runs on this computer
    RemoteTopside,   // another system's topside command port
};

// The bottom-track source ("TrackSource": 0 sub-bottom or primary pulse, 1 secondary pulse,
// 2 side-scan) the model allows.
enum class BottomTrackChoice : uint8_t {
    SideScan,             // always the side-scan
    SubBottom,            // always the sub-bottom
    PrimaryOrSecondary,   // the setting, primary or secondary pulse
    SubBottomOrSideScan,  // the setting, sub-bottom or side-scan
};

// What loading the general settings does with the tow-link diagnostics.
enum class RemoteDiagnostics : uint8_t {
    AsSet,   // as the settings file has them
    Forced,  // remote diagnostics on, the modem monitor port off
    Off,     // both off
};

// Which XTF files the model records. Loading the settings and switching XTF on or off (the
// record dialog, a survey start) follow the same column (StorageControl::setXtfKinds).
enum class XtfRecording : uint8_t {
    None,
    SingleFrequency,           // the plain XTF file
    PlainAndDualFrequency,     // the plain, low- and high-frequency files
    DualFrequency,             // low- and high-frequency files
    ThreeFrequency,            // low-, high- and very-high-frequency files
    BathymetricDualFrequency,  // low- and high-frequency files; off after loading whatever the
                               // settings say, on only when switched on
    AllFrequencies,            // the plain file (the sub-bottom) and all three frequencies
    SubBottom,                 // the plain file holds the sub-bottom
    Vehicle,                   // none, the very-high-frequency file included
};

// How the XTF writers record a side-scan pair (port and starboard of one ping).
enum class XtfSideScanWriter : uint8_t {
    Bands,     // each frequency into its own file: "L.xtf", "H.xtf", "V.xtf" (the most common)
    Combined,  // every frequency into the plain ".xtf", samples as received
    Single,    // the low frequency only, into the plain ".xtf"
    None,      // no XTF side-scan
};

// Which sonar slots the program controls and what it fixes in them after loading.
enum class SlotLayout : uint8_t {
    Off,                              // no slot present
    Playback,                         // no slot present or controlled, data type 0
    MultiPulse,                       // slot 1 present, not controlled
    SubBottomAndSideScan,             // slot 0 sub-bottom, the others side-scan, all controlled
    SubBottomOnly,                    // slot 0 sub-bottom only
    SingleSideScan,                   // slot 1 present, not controlled
    SideScanOnly,                     // slots 1 to 3 controlled side-scan
    SideScanFirstAgcOff,              // as SideScanOnly, slot 1 without AGC
    SubBottomAndSideScanFirstAgcOff,  // as SubBottomAndSideScan, slot 1 without AGC
    OneBathymetricSideScan,           // slot 1 present, not controlled, pulse fixed
    ExternalTopside,                  // every slot present, none controlled
    BathymetricSideScan,              // slots 1 to 3 controlled side-scan, pulse fixed
    BathymetricWithSubBottom,         // as BathymetricSideScan and slot 0 sub-bottom
    Embedded,                         // every slot present and enabled, not configured
    Survey,                           // slots 1 and 2 controlled, range from the survey
};

// When the sonar runs on an external trigger.
enum class ExternalTrigger : uint8_t {
    Never,
    Always,
    WithExternalKavrin,  // while the main frame's "externalKavrin" flag is set
};

// The colour bands of the side-scan waterfall scales.
enum class ScaleBands : uint8_t {
    Unchanged,       // the bands keep their colour
    Classic,         // low, high and motion-tolerant channels coloured
    ButtonFace,      // the system's button-face colour
    ThreeFrequency,  // the three frequencies coloured, and the motion-tolerant channel if any
};

// The channel labels of the side-scan waterfall scales.
enum class ScaleLabels : uint8_t {
    None,
    Classic,      // the range on starboard views, the kind ("LF", "HF", ...) on port views
    Multiplexed,  // the range on starboard views, "MPX" on port views
    RangeOnly,    // the range on starboard views
};

// How a sonar range the operator types (transmit pages, the main frame's range boxes) is
// bounded before it is stored.
enum class RangeLimit : uint8_t {
    Unlimited,  // the range as typed
    SnapDown,   // down to the next rung of 25, 50, 75, 100, 125, 150, 200, 250, 300, 350 m
    PerBox,     // 5..1500 m, or 5..250 m in a box kept to the short high-frequency ranges
    Short,      // 5..250 m in every box
    Long,       // 5..1500 m in every box
};

// What the survey-mode choice of a two-frequency multi-pulse transmit page does.
enum class DualModeRule : uint8_t {
    BothFrequencies,    // high speed runs both frequencies
    HighFrequencyOnly,  // "Monopulse" / "Multipulse": multipulse runs the high frequency alone
    LowFrequencyOnly,   // high speed runs the low frequency alone; no survey-speed choice
};

// Which bathymetry displays the main frame's menu opens, on a model with bathymetry.
enum class BathyDisplayCommands : uint8_t {
    All,                 // results, binning and seafloor
    BinningAndSeafloor,  // the results stay on the vehicle's own topside
    None,                // the vehicle shows its bathymetry itself
};

// Which processed traces the coverage feed reports to the coverage mapper.
enum class CoverageRecords : uint8_t {
    Pairs,     // side-scan pairs only, with the slant range of their last sample
    AnyTrace,  // every processed trace, single channels included; slant range 0 (sub-bottom)
    None,      // nothing
};

// A set of sonar types (as the sonar reports them, 0..63), one bit each.
constexpr uint64_t sonarTypeSet(std::initializer_list<int> types) {
    uint64_t set = 0;
    for (int t : types) set |= uint64_t{1} << t;
    return set;
}

struct SonarTraits {
    PageFamily pageFamily = PageFamily::None;
    ViewFamily viewFamily = ViewFamily::None;
    ScaleBands scaleBands = ScaleBands::Unchanged;
    ScaleLabels scaleLabels = ScaleLabels::None;
    SlotLayout slotLayout = SlotLayout::Off;
    SampleWindow sampleWindow = SampleWindow::Range;
    SonarLink sonarLink = SonarLink::None;
    XtfRecording xtf = XtfRecording::None;
    XtfSideScanWriter xtfSideScan = XtfSideScanWriter::Bands;
    BottomTrackChoice bottomTrack = BottomTrackChoice::SideScan;
    RemoteDiagnostics remoteDiagnostics = RemoteDiagnostics::AsSet;
    ExternalTrigger externalTrigger = ExternalTrigger::Never;

    // The sonar types the system-type check takes as they are.
    uint64_t acceptedSonarTypes = 0;
    // The same model at the other bathymetry frequency: the check offers to swap to it when
    // the sonar reports that frequency. -1: none.
    int frequencyTwin = -1;
    // Default transducers and input channels of the sub-bottom slot.
    int subBottomTransducers = 1;

    bool playbackOnly = false;              // replays recordings, never commands a sonar
    bool surveyEdition = false;             // the survey/team edition
    bool externalTopsideEdition = false;    // another topside configures the sonar
    bool remoteTopside = false;             // reaches the vehicle's sonar through its topside
    bool embedded = false;                  // runs beside the sonar on the vehicle
    bool threeFrequency = false;            // three side-scan frequencies
    bool motionTolerantSideScan = false;    // a motion-tolerant side-scan channel
    bool dualFrequencySubBottom = false;    // a primary and an alternate sub-bottom pulse
    bool multiPingController = false;       // the multi-ping settings and processor
    bool recordsBathymetry = false;         // recording while pinging records bathymetry
    bool multiplexedSideScan = false;       // pulses chosen without the automatic limit
    bool iceProfiling = false;              // the under-ice receiver: fresh water, array offsets
    bool rangesInYards = false;             // ranges and TVG set in yards
    // The SEG-Y setting and file, and sub-bottom traces in the plain XTF file.
    bool writesSubBottomTraceFile = false;
    bool alternateCompanionPorts = false;   // target logger and coverage mapper on other ports
    bool ownAboutBox = false;
    bool onePpsEdgeFix = false;  // a 1PPS falling edge is corrected to the rising edge
    // Loading sets the sediment sound speed to the water's; sub-bottom models keep their own.
    bool sedimentSpeedIsWater = false;
    bool navigationOverrides = true;  // manual altitude and speed may override the sensors
    bool coverageAndTargets = true;   // coverage mapping and target logging may be on
    bool timeFromSonar = false;       // time synchronised from the sonar
    bool clockSetByDefault = false;   // "TimeSetAllowed" defaults to 1
    // The controller's "noTrackBottomGantorController" option.
    bool controllerBottomTrackOption = false;
    // The navigation stays on this topside although the system is bathymetric.
    bool keepsNavigationOnBathymetry = false;
    bool magentaSubBottomScale = false;  // the sub-bottom scale strip ignores the selector
    RangeLimit rangeLimit = RangeLimit::Unlimited;
    // The transmit page keeps the high frequency to the short ranges (5..250 m).
    bool shortHighFrequencyRanges = false;
    // The high-speed mode is the motion-tolerant one.
    bool motionTolerantHighSpeed = false;
    DualModeRule dualModeRule = DualModeRule::BothFrequencies;
    // The Disk page steps the playback speed by 100 (200..1200) rather than by 20 (20..400).
    bool hundredStepPlaybackSpeeds = false;
    // What the bathymetry processing parameters default to on the model, when the
    // "Bathymetric" settings leave the key out.
    bool fasterBathyProcessingByDefault = false;  // "Processing" 2 (the faster estimator), else 1
    bool farBathyBlankingByDefault = false;       // "MinProcessingRange" 5.0 m, else 0.5 m
    // Arrays of 8 elements per side, 0.111252 m from the reference point (else 10 and
    // 0.0808511 m).
    bool eightElementBathyArrays = false;
    BathyDisplayCommands bathyDisplayCommands = BathyDisplayCommands::All;
    CoverageRecords coverageRecords = CoverageRecords::Pairs;
    // The multi-pulse sonars whose pulse calibration runs in mode 3 (the others in mode 1).
    bool pulseCalibration = false;
    // The side-scan slot whose ping rate the transmit page's rate slider slows (1 low, 2 high,
    // 3 very high), and whose percentage the page shows.
    int rateSliderSlot = 1;
    // The one-frequency bathymetric page shows the pulses in the water of the latest ping.
    bool pulsesInWaterShown = false;

    constexpr bool acceptsSonarType(uint32_t sonarType) const {
        return sonarType < 64 && ((acceptedSonarTypes >> sonarType) & 1) != 0;
    }
};

}  // namespace qv
