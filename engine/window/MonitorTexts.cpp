/*
 * Turns the engine's counters, parameter block and sensor settings into display texts keyed by
 * control id. Static tables tie captions to ids and, where needed, to a data source; the dialogs
 * build their rows from these tables, and the text functions fill the same ids. Connection and
 * processing statistics go through two steps: a snapshot function loads the shared counters into a
 * plain struct, then a text function formats that struct without touching shared state. Ids are
 * unique within one dialog's map, not across dialogs, so the maps must not be merged.
 */
#include "engine/window/MonitorTexts.h"

#include <cstdio>

#include "common/engineresults/SensorSlotTexts.h"

namespace qv::engine {

namespace {

// Counters are shown modulo a power of ten, which bounds the width of their labels: 8 digits for
// connections, 9 for messages and counts, 14 for bytes. A counter of 100,000,003 connections
// therefore reads "3". The stored counter is not changed.
constexpr uint64_t kConnectionsModulus = 100'000'000;
constexpr uint64_t kMessagesModulus = 1'000'000'000;
constexpr uint64_t kBytesModulus = 100'000'000'000'000;
constexpr uint32_t kCountModulus = 1'000'000'000;

// The arguments pass through C varargs and f is not a literal here, so the compiler may not catch
// a mismatch: callers cast to double or int to suit the conversion. Output longer than 95
// characters is cut off, still terminated.
template <class... Args>
std::string format(const char* f, Args... args) {
    char text[96];
    std::snprintf(text, sizeof text, f, args...);
    return text;
}

std::string modulo(uint64_t value, uint64_t bound) { return std::to_string(value % bound); }

// --- Connection status ---

constexpr const char* kConnectionLabels[] = {"Connections:", "Disconnections:", "Messages In:", "Messages Out:",
                                             "Bytes In:",    "Bytes Out:",      "Port:",        "Dropped:"};
// The ids stand in the order of kConnectionLabels, and connectionTexts relies on the same
// positions. The link kind picks the snapshot entry, so the groups can be reordered on screen
// without mixing up their data.
constexpr ConnectionGroup kConnectionGroups[] = {
    {"Sonar Control", EngineLinkKind::Control, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}},
    {"Sonar Data In", EngineLinkKind::DataInput, {1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015}},
    {"Sonar Data Out", EngineLinkKind::DataOutput, {1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023}},
};

// --- Processing parameters ---

using B = ProcessingParameterBlock;

std::string processingText(const B& b) {
    switch (b.Processing) {
        case 0: return "Disabled";
        case 1: return "Original";
        case 2: return "Faster";
        default: return "Illegal";
    }
}

std::string altitudeSourceText(const B& b) {
    // The manual altitude flag wins over the source field, which is then not looked at.
    if (b.ProcessingFlags & B::kFlagManualAltitude) return "Off";
    constexpr const char* kSources[] = {"Port", "Starboard", "Sum", "Product", "Minimum"};
    // The bound check keeps an unknown number from reading past the table: 4 gives "Minimum", 5
    // gives "Error".
    return b.AltitudeDataSource < std::size(kSources) ? kSources[b.AltitudeDataSource] : "Error";
}

// One row of the parameters form: its id and caption with the function that formats its value. The
// functions are plain pointers, so the lambdas cannot capture; whatever a row needs must come in
// as an argument, which is why all take the calibration count though one row uses it. Most numbers
// print as stored, but the quality factor is scaled to percent, so 0.75 shows as 75.0.
struct ParameterField {
    MonitorField field;
    std::string (*text)(const B& b, uint32_t calibrations);
};

// The order of the form.
const ParameterField kParameterFields[] = {
    {{1037, "Bathymetric Processing:"}, [](const B& b, uint32_t) { return processingText(b); }},
    {{1038, "Installation Angle (P/S)(degrees):"},
     [](const B& b, uint32_t) { return format("%4.1f/%4.1f", double(b.PortInstallAngle), double(b.StbdInstallAngle)); }},
    {{1039, "Installation Offset (P/S)(meters):"},
     [](const B& b, uint32_t) {
         // Port comes before starboard, as the (P/S) in the caption says; the other paired rows
         // keep this order too.
         return format("%9.6f/%9.6f", double(b.PortHorizontalOffset), double(b.StbdHorizontalOffset));
     }},
    {{1040, "Minimum Process Range (meters):"}, [](const B& b, uint32_t) { return format("%5.1f", double(b.MinProcessingRange)); }},
    {{1041, "Maximum Process Range (meters):"}, [](const B& b, uint32_t) { return format("%5.1f", double(b.maxProcessRange)); }},
    {{1042, "Minimum Depth (meters):"}, [](const B& b, uint32_t) { return format("%5.1f", double(b.MinAltitude)); }},
    {{1043, "Maximum Depth (meters):"}, [](const B& b, uint32_t) { return format("%5.1f", double(b.MaxAltitude)); }},
    {{1056, "Port Element Spacing (meters):"}, [](const B& b, uint32_t) { return format("%9.7f", double(b.PortElementSpacing)); }},
    {{1057, "Starboard Element Spacing (meters):"},
     [](const B& b, uint32_t) { return format("%9.7f", double(b.StbdElementSpacing)); }},
    {{1068, "Mounting Direction (P/S):"},
     [](const B& b, uint32_t) { return format("%d/%d", int(b.PortMountingDirection), int(b.StbdMountingDirection)); }},
    {{1055, "Altitude Determination Source:"}, [](const B& b, uint32_t) { return altitudeSourceText(b); }},
    {{1044, "Bottom Track Cell Size (meters):"}, [](const B& b, uint32_t) { return format("%6.3f", double(b.BoxcarFilterLength)); }},
    {{1064, "Manual Altitude (meters):"}, [](const B& b, uint32_t) { return format("%7.3f", double(b.manualAltitude)); }},
    {{1065, "TVG (dB / 100 meters):"}, [](const B& b, uint32_t) { return std::to_string(b.tvgPer100m); }},
    {{1066, "Maximum TVG (dB):"}, [](const B& b, uint32_t) { return std::to_string(b.tvgLimit); }},
    {{1069, "Calibrations Received:"}, [](const B&, uint32_t c) { return std::to_string(static_cast<int32_t>(c)); }},
    {{1045, "Multipath Suppression Level:"}, [](const B& b, uint32_t) { return std::to_string(b.SNRImprovementLevels); }},
    {{1053, "Maximum Across Track Average Size (meters):"},
     [](const B& b, uint32_t) { return format("%5.2f", double(b.MaxCrossTrackAverage)); }},
    {{1052, "Amplitude Threshold (counts):"},
     [](const B& b, uint32_t) {
         // With the automatic threshold flag set, the stored number is hidden behind "AUTO".
         return (b.ProcessingFlags & B::kFlagAutoThreshold) ? std::string("AUTO") : std::to_string(b.AmplitudeThreshold);
     }},
    {{1051, "Minimum Quality Factor (%):"}, [](const B& b, uint32_t) { return format("%5.1f", double(b.MinQualityFactor) * 100.0); }},
    {{1050, "Maximum Output Angle (degrees):"}, [](const B& b, uint32_t) { return format("%4.1f", double(b.MaxOutputAngle)); }},
    {{1049, "Across Track Decimation Factor:"}, [](const B& b, uint32_t) { return std::to_string(b.DecimationFactor); }},
    {{1059, "Spike Filter Minimum Max Z Delta (meters):"},
     [](const B& b, uint32_t) { return format("%5.1f", double(b.SpikeFilterZDelta)); }},
    {{1061, "Averaging Start Angle (degrees):"}, [](const B& b, uint32_t) { return format("%4.1f", double(b.AveragingStartAngle)); }},
    {{1062, "Minimum Across Track Average Size (meters):"},
     [](const B& b, uint32_t) { return format("%4.1f", double(b.CovarianceMinRegionSize)); }},
    {{1063, "Outer Element Amplitude Scaling (%):"},
     [](const B& b, uint32_t) { return format("%3.1f", double(b.SmoothedDataShadingFactor)); }},
    {{1067, "Number of Elements (P/S):"},
     [](const B& b, uint32_t) { return format("%d/%d", int(b.PortArrayElements), int(b.StbdArrayElements)); }},
    {{1048, "Heave Direction:"},
     [](const B& b, uint32_t) { return std::string((b.ProcessingFlags & B::kFlagHeaveUp) ? "Positive Up" : "Positive Down"); }},
    {{1054, "NMEA Time:"},
     [](const B& b, uint32_t) { return std::string((b.ProcessingFlags & B::kFlagMessageTime) ? "Ignored" : "Used"); }},
};

// Copies out the ids and captions in form order, so that the dialog can lay out its rows without
// seeing the formatting functions.
std::array<MonitorField, std::size(kParameterFields)> parameterFieldTable() {
    std::array<MonitorField, std::size(kParameterFields)> fields{};
    for (size_t i = 0; i < fields.size(); ++i) fields[i] = kParameterFields[i].field;
    return fields;
}

// --- Processing details ---

constexpr MonitorField kStatisticsFields[] = {
    {1024, "Processed Pings:"},   {1026, "Partial Pings:"},   {1037, "Detected Altitudes:"},
    {kStatisticsLastAltitude, "Last Altitude (M):"}, {1035, "Port Angle Sets:"}, {1036, "Stbd Angle Sets:"},
    {kStatisticsBandRefused, "Pings Refused (Band):"},
    {1061, "Navigation:"},        {1057, "Altitude:"},
};
// The details dialog splits this table at kStatisticsCounters: the rows before it are counters,
// the rest go under the queue headings. At least one queue row must remain, and a new counter row
// must be added before the split with the constant raised to match.
static_assert(std::size(kStatisticsFields) > kStatisticsCounters);
constexpr int kNavigationQueueControl = 1061;
constexpr int kAltitudeQueueControl = 1057;
constexpr ProcessorControls kProcessors[] = {{1058, 1038}, {1059, 1039}, {1060, 1040},
                                             {1062, 1041}, {1063, 1042}, {1064, 1043}};

// Prints the fill as stored, without scaling: 0.25 shows as "0.250".
std::string fill(float value) { return format("%5.3f", double(value)); }
// A 32-bit counter at its maximum, 4,294,967,295, shows as "294967295".
std::string count(uint32_t value) { return std::to_string(value % kCountModulus); }

// --- Auxiliary sensors ---

using R = SituationRow;
// The kind decides what the source number indexes: the switches for Switch, the sentence sources
// for Sentence, nothing for Empty. The slot picks the row's statistics independently of that. The
// four ids follow the dialog's columns: source, total, not processed, average rate. They do not
// run in sequence, so check a new row's ids against the whole table.
constexpr SituationRow kSituationRows[] = {
    {"Pitch / Roll:", SlotPitchRoll, R::Switch, int(SourceSwitch::PitchRoll), {1056, 1027, 1028, 1035}},
    {"Pressure:", SlotPressure, R::Switch, int(SourceSwitch::Pressure), {1057, 1029, 1030, 1066}},
    {"Altitude:", SlotAltitude, R::Switch, int(SourceSwitch::Altitude), {1058, 1031, 1032, 1067}},
    {"SV:", SlotSoundSpeed, R::Switch, int(SourceSwitch::SoundSpeed), {1102, 1036, 1037, 1090}},
    {"Comprehensive:", SlotComprehensive, R::Switch, int(SourceSwitch::Comprehensive), {1106, 1103, 1104, 1105}},
    {"NMEA:", SlotNMEA, R::Empty, 0, {1059, 1033, 1034, 1068}},
    {"GGA:", SlotGGA, R::Sentence, int(SentenceKind::GGA), {1060, 1038, 1039, 1069}},
    {"GLL:", SlotGLL, R::Sentence, int(SentenceKind::GLL), {1061, 1040, 1041, 1070}},
    {"RMA:", SlotRMA, R::Sentence, int(SentenceKind::RMA), {1062, 1042, 1043, 1071}},
    {"RMC:", SlotRMC, R::Sentence, int(SentenceKind::RMC), {1091, 1044, 1045, 1072}},
    {"HDG:", SlotHDG, R::Sentence, int(SentenceKind::HDG), {1092, 1046, 1047, 1073}},
    {"HDT:", SlotHDT, R::Sentence, int(SentenceKind::HDT), {1093, 1052, 1053, 1076}},
    {"DPT:", SlotDPT, R::Sentence, int(SentenceKind::DPT), {1094, 1048, 1049, 1074}},
    {"DBT:", SlotDBT, R::Sentence, int(SentenceKind::DBT), {1095, 1050, 1051, 1075}},
    {"VTG:", SlotVTG, R::Sentence, int(SentenceKind::VTG), {1096, 1054, 1055, 1077}},
    {"RKC:", SlotRKC, R::Sentence, int(SentenceKind::RKC), {1097, 1087, 1088, 1089}},
    {"GGK:", SlotGGK, R::Sentence, int(SentenceKind::GGK), {1098, 1063, 1064, 1078}},
    {"HYDRO:", SlotHYDRO, R::Sentence, int(SentenceKind::HYDRO), {1099, 1065, 1079, 1080}},
    {"PASHR:", SlotPASHR, R::Sentence, int(SentenceKind::PASHR), {1100, 1081, 1082, 1083}},
    {"HEAVEA:", SlotHEAVEA, R::Sentence, int(SentenceKind::HEAVEA), {1101, 1084, 1085, 1086}},
    {"GGU:", SlotGGU, R::Sentence, int(SentenceKind::GGU), {1114, 1111, 1112, 1113}},
    {"GXY:", SlotGXY, R::Sentence, int(SentenceKind::GXY), {1110, 1107, 1108, 1109}},
};

}  // namespace

// --- Connection status ---

std::span<const char* const> connectionLabels() { return kConnectionLabels; }
// The spans refer to static tables, so callers may keep them for the life of the program.
std::span<const ConnectionGroup> connectionGroups() { return kConnectionGroups; }

// The counters are loaded one at a time with no lock around the set, so the values may come from
// slightly different moments. Formatting then works on this fixed copy.
ConnectionSnapshot connectionSnapshot(const SocketStates& states) {
    ConnectionSnapshot s;
    for (int k = 0; k < kEngineLinkCount; ++k) {
        // The loop number is cast to the link kind, so the kinds must run from 0 without gaps;
        // connectionTexts finds its entry by the same number.
        const LinkStates& l = states.link(static_cast<EngineLinkKind>(k));
        LinkSnapshot& out = s.links[static_cast<size_t>(k)];
        out.connects = l.stats.connects.load();
        out.disconnects = l.stats.disconnects.load();
        out.messagesIn = l.stats.messagesReceived.load();
        out.messagesOut = l.stats.messagesSent.load();
        out.bytesIn = l.stats.bytesReceived.load();
        out.bytesOut = l.stats.bytesSent.load();
        out.port = l.stats.statusValue.load();
        out.dropped = l.dropped.load();
    }
    // One fill value exists for the output queue, outside the per-link counters.
    s.outputFill = states.outputFill.load();
    return s;
}

MonitorTexts connectionTexts(const ConnectionSnapshot& s) {
    MonitorTexts t;
    for (const ConnectionGroup& g : kConnectionGroups) {
        const LinkSnapshot& l = s.links[static_cast<size_t>(g.link)];
        // Positions 0 to 7 must match the captions in kConnectionLabels; swapping two of them
        // would put a number beside the wrong caption without any error.
        t[g.controls[0]] = modulo(l.connects, kConnectionsModulus);
        t[g.controls[1]] = modulo(l.disconnects, kConnectionsModulus);
        t[g.controls[2]] = modulo(l.messagesIn, kMessagesModulus);
        t[g.controls[3]] = modulo(l.messagesOut, kMessagesModulus);
        t[g.controls[4]] = modulo(l.bytesIn, kBytesModulus);
        t[g.controls[5]] = modulo(l.bytesOut, kBytesModulus);
        // The port is an identifier, not a running count, so it is not wrapped.
        t[g.controls[6]] = std::to_string(l.port);
        // The input link sends nothing, so it has nothing to drop.
        t[g.controls[7]] = g.link == EngineLinkKind::DataInput ? "0" : std::to_string(l.dropped);
    }
    // Set once, after the groups; the dialog gives this id a label in the output group.
    t[kOutputQueueControl] = fill(s.outputFill);
    return t;
}

// --- Processing parameters ---

std::span<const MonitorField> parameterFields() {
    // Built on the first call and kept, because the returned span needs storage that outlives the
    // function.
    static const auto fields = parameterFieldTable();
    return fields;
}

MonitorTexts parameterTexts(const ProcessingParameterBlock& block, uint32_t calibrationsReceived) {
    MonitorTexts t;
    // Walking the table that also supplies the layout gives each row on the form a text.
    for (const ParameterField& f : kParameterFields) t[f.field.control] = f.text(block, calibrationsReceived);
    return t;
}

// --- Processing details ---

std::span<const MonitorField> statisticsFields() { return kStatisticsFields; }
std::span<const ProcessorControls> processorControls() { return kProcessors; }

StatisticsSnapshot statisticsSnapshot(const EngineRecords& records) {
    StatisticsSnapshot s;
    // Channel 0 and the processor channels are copied alike; statisticsTexts decides which of them
    // a row uses.
    for (int k = 0; k < kChannelCount; ++k) {
        const ChannelStatistics& c = records.statistics[static_cast<size_t>(k)];
        ChannelSnapshot& out = s.channels[static_cast<size_t>(k)];
        out.processedPings = c.processedPings.load();
        out.partialPings = c.partialPings.load();
        out.detectedAltitudes = c.detectedAltitudes.load();
        out.portAngleSets = c.portAngleSets.load();
        out.starboardAngleSets = c.starboardAngleSets.load();
        out.lastAltitude = c.lastAltitude.load();
        // None of the texts shows this value; it travels in the snapshot beside lastAltitude.
        out.currentAltitude = c.currentAltitude.load();
        out.queueFill = c.queue.fill.load();
        out.bandRefusedPings = c.bandRefusedPings.load();
    }
    s.navigationFill = records.navigationQueue.fill.load();
    return s;
}

// Mixes two kinds of row: partial pings, detected altitudes, angle sets and refused pings are sums
// over all channels, while processed pings, the last altitude and the altitude queue come from
// channel 0 alone.
MonitorTexts statisticsTexts(const StatisticsSnapshot& s) {
    // The sums are 32-bit and wrap at 4,294,967,296 before count() reduces them to nine digits.
    uint32_t partial = 0, detected = 0, port = 0, starboard = 0, bandRefused = 0;
    for (const ChannelSnapshot& c : s.channels) {
        bandRefused += c.bandRefusedPings;
        partial += c.partialPings;
        detected += c.detectedAltitudes;
        port += c.portAngleSets;
        starboard += c.starboardAngleSets;
    }
    MonitorTexts t;
    t[1024] = count(s.channels[0].processedPings);
    t[1026] = count(partial);
    t[1037] = count(detected);
    t[kStatisticsLastAltitude] = format("%7.3f", double(s.channels[0].lastAltitude));
    t[1035] = count(port);
    t[1036] = count(starboard);
    t[kStatisticsBandRefused] = count(bandRefused);
    t[kNavigationQueueControl] = fill(s.navigationFill);
    t[kAltitudeQueueControl] = fill(s.channels[0].queueFill);
    for (size_t p = 0; p < std::size(kProcessors); ++p) {
        // Channel 0 has no processor row, so row p reads channel p + 1: "Processor 1" is channel 1
        // and "Processor 6" is channel 6. The snapshot must therefore hold at least seven
        // channels.
        const ChannelSnapshot& c = s.channels[p + 1];
        t[kProcessors[p].queue] = fill(c.queueFill);
        // These are the same counters that feed the port and starboard totals above, here joined
        // for one processor.
        t[kProcessors[p].angleSets] = count(c.portAngleSets + c.starboardAngleSets);
    }
    return t;
}

// --- Auxiliary sensors ---

std::span<const SituationRow> situationRows() { return kSituationRows; }

// Overwrites the caller's copy entry by entry: switches become 1 or 0, sentence sources keep their
// number for sentenceSourceText to interpret. Both enums are walked by number and must have no
// gaps.
void readSources(const SituationState& situation, SituationSources& sources) {
    for (int i = 0; i < kSourceSwitchCount; ++i)
        sources.switches[static_cast<size_t>(i)] = situation.switchOn(static_cast<SourceSwitch>(i)) ? 1 : 0;
    for (int i = 0; i < kSentenceKindCount; ++i)
        sources.sentences[static_cast<size_t>(i)] = situation.source(static_cast<SentenceKind>(i));
}

// Zero and kAnySource are tested before the port range, as they have their own words. Otherwise 5
// gives "COM5", 255 gives "COM255" and 256 gives "INVALID".
std::string sentenceSourceText(int32_t source) {
    if (source == 0) return "OFF";
    if (source == kAnySource) return "ANY";
    if (source >= 1 && source <= 255) return "COM" + std::to_string(source);
    return "INVALID";
}

MonitorTexts situationTexts(const SituationSources& sources, const EngineSensorStatistics& statistics) {
    MonitorTexts t;
    for (const SituationRow& r : kSituationRows) {
        const SensorSlotTexts slot = sensorSlotTexts(statistics.sources[static_cast<size_t>(r.slot)]);
        // There is no default case: a new kind needs its own branch, or its Source label would
        // never receive a text.
        switch (r.kind) {
            case SituationRow::Switch:
                t[r.controls[0]] = sources.switches[static_cast<size_t>(r.source)] != 0 ? "ON" : "OFF";
                break;
            case SituationRow::Sentence:
                t[r.controls[0]] = sentenceSourceText(sources.sentences[static_cast<size_t>(r.source)]);
                break;
            case SituationRow::Empty:
                // An explicit empty text still puts the id in the map, so the label is cleared
                // rather than skipped.
                t[r.controls[0]] = "";
                break;
        }
        t[r.controls[1]] = slot.total;
        t[r.controls[2]] = slot.notProcessed;
        // The row without a source shows its totals but leaves the rate blank.
        t[r.controls[3]] = r.kind == SituationRow::Empty ? std::string() : slot.rate;
    }
    return t;
}

}  // namespace qv::engine
