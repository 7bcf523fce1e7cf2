#pragma once
// The small enumerations carried in (or beside) a message header, the message types and
// the fixed body sizes. The bodies themselves are defined by the code that builds them.

#include <cstdint>
#include <string_view>

namespace qv {

// Header offset 6.
enum CommandType : uint8_t {
    CommandSet = 0,     // set a value or give an order; the body holds the value
    CommandGet = 1,     // query, as a rule without body; answered with a CommandReply
    CommandReply = 2,   // answer to a query, or data (pings, sentences, results, status)
    CommandNotice = 3,  // unsolicited notice or error from the sonar
    // The playback start message is built with this value, which no reader interprets.
    CommandPlaybackStart = 4,
};

// Header offset 3: who wrote the message.
enum Session : uint8_t {
    SessionNone = 0,           // Glimmark's keep-alives on the target data link; playback start
    SessionProgram = 1,        // coverage, target, topside, diagnostics and engine links; Sondrel
    SessionCoverageRecord = 29, // the coverage records of processed traces
    SessionTargetNotice = 31,  // Glimmark's target notices
    SessionTargetExport = 240, // target export to Glimmark
    SessionSonarCommand = 250, // commands to the sonar and the sonar links' canned messages
};

// Header offset 7.
enum SubsystemNumber : uint8_t {
    SubsystemSubBottom = 0,
    SubsystemSideScan0 = 20,
    SubsystemSideScan1 = 21,
    SubsystemSideScan2 = 22,
    // Interferometric element data of the bathymetric side-scan, paired with 20-22.
    SubsystemElements0 = 40,
    SubsystemElements1 = 41,
    SubsystemElements2 = 42,
    // Bathymetric channel codes of the display channels.
    SubsystemBathyChannel0 = 70,
    SubsystemBathyChannel1 = 71,
    SubsystemBathyChannel2 = 72,
    SubsystemResponder = 90,      // responder and trigger unit
    SubsystemSonarSerial = 100,   // the sonar's own serial ports, one channel per port
    SubsystemLocalSerial = 101,   // local serial sensor readers (auxiliary sensors, kilometre point)
    SubsystemSonarSystem = 102,   // the sonar system as a whole
    SubsystemNetworkSensor = 104, // network (UDP) sensor inputs
    SubsystemGapFiller = 120,     // the nadir gap filler's synthetic side-scan pings
    SubsystemTargetNotice = 240,  // Glimmark's target notices
    SubsystemNone = 255,
};

// Travels beside a message on a bus (not in the header): where it entered the program.
enum MessageSource : int32_t {
    MessageSourceIdle = -1,  // the idle pass of a bus worker, which carries no message
    MessageSourceSonarCommand = 1,
    MessageSourceSonarData = 2,
    MessageSourceLocal = 3,
    MessageSourceSensor = 4,
    MessageSourcePlayback = 5,
    MessageSourceDisplay = 6,
    MessageSourceBathyEngine = 7,
    MessageSourceBathyEnginePlayback = 8,
};

// Header offset 4.
enum MessageType : uint16_t {
    TimeSyncMessage = 22,
    TimeOffsetMessage = 23,
    ShutdownMessage = 25,
    SonarHealthMessage = 40,
    KeepAliveMessage = 41,
    SystemCodeMessage = 44,
    SonarLinkStatusMessage = 45,
    SonarDataMessage = 80,
    SampleCountMessage = 81,
    ShortSonarDataMessage = 82,
    ChannelEnableMessage = 83,
    CompactSonarDataMessage = 84,
    CompactShortSonarDataMessage = 85,
    DirectPathMessage = 101,
    PingEnableMessage = 120,
    PulsePowerMessage = 121,
    PulseListMessage = 122,
    PulseSelectMessage = 123,
    PingRateMessage = 124,
    TriggerModeMessage = 125,
    RangeMessage = 128,
    CouplingMessage = 129,
    PulseModeMessage = 131,
    PulseTableMessage = 132,
    ConfigurationStartMessage = 133,
    AlternatePulseSelectMessage = 134,
    AdcGainMessage = 140,
    AgcMessage = 141,
    AdcRateMessage = 142,
    SystemInfoMessage = 182,
    ArrayChoicesMessage = 200,
    ArraySelectMessage = 201,
    PulseCalibrationMessage = 262,
    ExtendedModeMessage = 420,
    RemoteFileNameMessage = 427,
    ChannelStartMessage = 440,
    ExtendedStatusMessage = 444,
    OptionTriggerMessage = 1005,
    ArrayInfoMessage = 1009,
    ReconnectRequestMessage = 1010,
    ArrayCalibrationMessage = 1011,
    SonarIdentityMessage = 1012,
    BathyResetMessage = 1047,
    SurveySentenceMessage = 1061,
    DataTypeMessage = 1080,
    MultiPulseCalibrationMessage = 1180,
    MultiPulseCalibrationFirstCommand = 1181,  // 1181..1186: multi-pulse calibration commands
    MultiPulseCalibrationLastCommand = 1186,
    ResponderConfigMessage = 1210,
    TargetStartMessage = 1261,
    TargetEndMessage = 1262,
    TargetNoticeMessage = 1263,
    TargetOpenMessage = 1264,
    DiagStatusMessage = 1280,
    FishPowerMessage = 1281,
    DiagTriggerMessage = 1282,
    CoverageRecordMessage = 1341,
    SonarSerialConfigMessage = 1400,
    HeaveInversionMessage = 1420,
    OnePpsEdgeMessage = 1440,
    SerialDataMessage = 2000,
    NmeaTextMessage = 2002,
    SerialBreakMessage = 2003,
    AttitudeMessage = 2020,
    SensorMessage2040 = 2040,  // sensor type read by the navigation merge
    SystemTableMessage = 2042,
    PressureSensorMessage = 2060,
    AuxChannelCommandMessage = 2061,
    AltimeterMessage = 2070,
    ReflectionCoefficientMessage = 2071,
    SensorMessage2080 = 2080,  // a sonar sensor record the bathymetry engine takes as it is
    DvlMessage = 2090,
    SensorMessage2091 = 2091,
    ComprehensiveSensorMessage = SensorMessage2091,  // the combined navigation record
    AuxSensorValueMessage = 2100,
    KpValueMessage = 2101,
    BathymetryMessage = 3000,
    BathyAttitudeMessage = 3001,
    BathyEnvironmentMessage = 3002,
    BathyAltitudeMessage = 3003,
    BathyPositionMessage = 3004,
    SensorMessage3005 = 3005,
    BathyFixQualityMessage = SensorMessage3005,
    BathyParametersMessage = 3031,
    OutputModeMessage = 3033,
    BathyOptionsMessage = 3034,
    BathyProcessingEnableMessage = 3035,
    BinningMethodMessage = 3036,
    DistanceBinSizeMessage = 3037,
    AngleBinSizeMessage = 3038,
    SwathWidthMessage = 3039,
    SwathGateMessage = 3040,
    ProcessingParameterRecordMessage = 3041,
    EngineStatusMessage = 3060,
    EngineSensorStatusMessage = 3061,
    EngineCheckStatusMessage = 3062,
    SurveyFolderMessage = 6000,
    VehicleConnectMessage = 7000,
    SubsystemSummaryMessage = 7001,
    BathyProcessingStateMessage = 7002,
    BathyBinningSettingsMessage = 7003,
    DisplayTrackStateMessage = 7004,
    NavigationOverrideMessage = 7005,
    RecordControlMessage = 8030,
    RecordStatusMessage = 8031,
    RemoteRecordMessage = 8032,
    ExtendedStatusRequestMessage = 8033,
    RecordFolderMessage = 8034,
    RecordStavesMessage = 8035,
    SensorMessage8060 = 8060,  // sensor type read by the navigation merge
    TriggerMasterMessage = 8100,
    ExternalTriggerMessage = 8101,
    AdcWindowMessage = 8102,
};

// The name of a known message type ("SonarDataMessage"), or an empty view for any other
// value. For logs and diagnostics windows; unknown types are legal and pass everywhere.
std::string_view messageTypeName(uint16_t type);

// Body sizes in bytes. Where a query and its reply differ, both are named; variable
// bodies name their fixed part.
inline constexpr uint32_t kTimeSyncBodySize = 8;          // reply and set; the query has none
inline constexpr uint32_t kTimeOffsetBodySize = 4;
inline constexpr uint32_t kShutdownBodySize = 4;
inline constexpr uint32_t kSonarHealthReplyBodySize = 100;
inline constexpr uint32_t kKeepAliveBodySize = 4;
inline constexpr uint32_t kSystemCodeReplyBodySize = 4;
inline constexpr uint32_t kSonarLinkStatusReplyBodySize = 4;
inline constexpr uint32_t kSonarDataHeaderSize = 240;       // SonarDataMessage: header, then samples
inline constexpr uint32_t kSampleCountBodySize = 16;
inline constexpr uint32_t kShortSonarDataHeaderSize = 80;   // ShortSonarDataMessage: header, then samples
inline constexpr uint32_t kShortSonarDataPingOffset = 4;    // the short header's 32-bit ping number
inline constexpr uint32_t kCompactDataHeaderSize = 16;      // 84 and 85: header, then coded samples
inline constexpr uint32_t kWordBodySize = 4;                // every command that carries one 32-bit value
inline constexpr uint32_t kPulseListGetBodySize = 4;        // 122 and 132 queries carry the value 30
inline constexpr uint32_t kPulseListQueryValue = 30;
inline constexpr uint32_t kPulseListEntrySize = 360;        // a 122 reply holds N entries
inline constexpr uint32_t kPulseSelectBodySize = 256;       // 123 and 134
inline constexpr uint32_t kCouplingBodySize = 12;
inline constexpr uint32_t kSystemInfoShortRecordSize = 64;
inline constexpr uint32_t kSystemInfoLongRecordSize = 792;
inline constexpr uint32_t kArrayChoiceEntrySize = 364;      // a 200 reply holds up to 10
inline constexpr uint32_t kArrayChoiceMaxEntries = 10;
inline constexpr uint32_t kPathBodySize = 256;              // 201, 427, 1047, 8034
inline constexpr uint32_t kArrayInfoMinReplyBodySize = 128;
inline constexpr uint32_t kArrayInfoRepostBodySize = 144;
inline constexpr uint32_t kArrayCalibrationMinReplyBodySize = 136;  // "over 135"
inline constexpr uint32_t kSonarIdentityReplyBodySize = 256;
inline constexpr uint32_t kMultiPulseCalibrationBodySize = 804;
inline constexpr uint32_t kResponderConfigBodySize = 136;
inline constexpr uint32_t kTargetStartBodySize = 1392;
inline constexpr uint32_t kTargetEndBodySize = 4;
inline constexpr uint32_t kTargetNoticeBodySize = 680;
inline constexpr uint32_t kTargetOpenPathOffset = 168;
inline constexpr uint32_t kDiagStatusReplyBodySize = 64;
inline constexpr uint32_t kCoverageRecordBodySize = 100;
inline constexpr uint32_t kSonarSerialConfigBodySize = 64;
inline constexpr uint32_t kSerialTextPrefixSize = 12;       // 2000 and 2002: prefix, then text
inline constexpr uint32_t kSerialBreakBodySize = 12;
inline constexpr uint32_t kSystemTableReplyBodySize = 5856;
inline constexpr uint32_t kPressureSensorUdpBodySize = 76;
inline constexpr uint32_t kReflectionCoefficientBodySize = 36;
inline constexpr uint32_t kAuxSensorValueBodySize = 32;
inline constexpr uint32_t kKpValueBodySize = 20;
inline constexpr uint32_t kBathymetryHeaderSize = 80;       // 3000: header, then soundings
inline constexpr uint32_t kBathymetrySoundingSize = 8;
inline constexpr uint32_t kBathyAttitudeBodySize = 32;
inline constexpr uint32_t kBathyEnvironmentBodySize = 36;
inline constexpr uint32_t kBathyAltitudeBodySize = 24;
inline constexpr uint32_t kBathyPositionBodySize = 56;
inline constexpr uint32_t kBathyFixQualityBodySize = 64;
inline constexpr uint32_t kBathyParametersBodySize = 132;
inline constexpr uint32_t kOutputModeReplyBodySize = 8;
inline constexpr uint32_t kBathyOptionsBodySize = 128;
inline constexpr uint32_t kSwathGateBodySize = 8;
inline constexpr uint32_t kProcessingParameterRecordBodySize = 76;
inline constexpr uint32_t kEngineStatusBodySize = 24;
inline constexpr uint32_t kEngineSensorStatusBodySize = 384;
inline constexpr uint32_t kEngineCheckStatusBodySize = 32;
inline constexpr uint32_t kSurveyFolderBodySize = 512;
inline constexpr uint32_t kSubsystemSummaryBodySize = 896;
inline constexpr uint32_t kBathyProcessingStateBodySize = 288;
inline constexpr uint32_t kBathyBinningSettingsBodySize = 64;
inline constexpr uint32_t kDisplayTrackStateBodySize = 16;
inline constexpr uint32_t kNavigationOverrideBodySize = 32;
inline constexpr uint32_t kRecordControlReplyBodySize = 260;  // also 8032 replies
inline constexpr uint32_t kRecordStatusReplyBodySize = 332;
inline constexpr uint32_t kAdcWindowSonarBodySize = 16;       // from the sonar controller
inline constexpr uint32_t kAdcWindowTopsideBodySize = 8;      // on the topside links

// Limits readers apply to bodySize before trusting it.
inline constexpr uint32_t kMaxSonarLinkMessageSize = 1'000'000;  // whole message, sonar links
inline constexpr uint32_t kMaxPlaybackBodySize = 1'000'000;

}  // namespace qv
