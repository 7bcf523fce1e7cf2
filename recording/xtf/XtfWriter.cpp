/*
 * Encodes routed side-scan pairs and sub-bottom traces as XTF ping records. Both take the same
 * path: check the record against the current system type and its own headers, settle the file
 * header, add a waiting note, then fill one buffer with headers, samples and zeros. The checks
 * come first, so a refused record changes neither the remembered counts nor the note slots. The
 * file header is built separately, in fileHeader, from the ping that decideHeader copied.
 */
#include "recording/xtf/XtfWriter.h"

#include <algorithm>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/SystemTypeTable.h"
#include "navigation/network/TarvikMessageReceiver.h"
#include "recording/xtf/XtfSamples.h"

namespace qv {

namespace {

// Which header builder serves the kind: ".xtf" and "A.xtf" share one.
size_t headerFamily(int kind) {
    switch (kind) {
        case KindXtfVeryHigh: return 1;
        case KindXtfHigh: return 2;
        case KindXtfLow: return 3;
        default: return 0;
    }
}

bool isSideScanFrequency(uint8_t subsystem) {
    return subsystem == SubsystemSideScan0 || subsystem == SubsystemSideScan1 || subsystem == SubsystemSideScan2;
}

}  // namespace

int xtfSideScanKind(XtfSideScanWriter writer, uint8_t subsystem) {
    if (!isSideScanFrequency(subsystem)) return -1;
    switch (writer) {
        // The three subsystems and the three kinds run in the same order: 21 is one above 20 and
        // so lands one kind above "L.xtf", on "H.xtf".
        case XtfSideScanWriter::Bands: return KindXtfLow + (subsystem - SubsystemSideScan0);
        case XtfSideScanWriter::Combined: return KindXtf;
        case XtfSideScanWriter::Single: return subsystem == SubsystemSideScan0 ? KindXtf : -1;
        case XtfSideScanWriter::None: return -1;
    }
    return -1;
}

int xtfSubBottomKind(uint8_t channel) { return channel == 0 ? KindXtf : KindXtfA; }

void XtfWriter::encode(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) {
    if (routed.header.type != SonarDataMessage) return;
    if (routed.pairedBody.empty()) {
        encodeSubBottom(routed, control, out);
    } else {
        encodeSideScan(routed, control, out);
    }
}

void XtfWriter::encodeSideScan(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) {
    SonarDataHeader port{};
    SonarDataHeader starboard{};
    if (!port.readFrom(routed.body) || !starboard.readFrom(routed.pairedBody)) return;
    const XtfSideScanWriter writer = systemTypeTraits(neighbours_.systemType()).xtfSideScan;
    const uint8_t subsystem = routed.header.subsystem;
    const int kind = xtfSideScanKind(writer, subsystem);
    // The kind is worked out afresh, because the system type may have changed since routing; a
    // record that no longer matches is dropped instead of being written with another model's
    // variant.
    if (kind < 0 || kind != routed.kind) return;
    const int band = subsystem - SubsystemSideScan0;
    int variant = XtfVariantLow + band;
    XtfSampleRule rule = XtfSampleRule::SideScan;
    if (writer == XtfSideScanWriter::Combined) {
        variant = XtfVariantCombined;
        rule = XtfSampleRule::Combined;
    } else if (writer == XtfSideScanWriter::Single) {
        variant = XtfVariantSingle;
    }

    const uint16_t format = port.dataFormat;  // both sides take the port side's format
    const uint32_t dP = xtfSampleCount(port);
    const uint32_t dS = xtfSampleCount(starboard);
    // Both channels get the room of the longer side: with 1000 port and 990 starboard samples, n
    // is 1000 and the starboard side ends in ten zero samples.
    const uint32_t n = std::max(dP, dS);
    const std::span<const uint8_t> portSamples = routed.body.subspan(kSonarDataHeaderSize);
    const std::span<const uint8_t> starboardSamples = routed.pairedBody.subspan(kSonarDataHeaderSize);
    // Nothing of a pair whose format is not taken or whose bodies hold less than their headers say.
    if (!xtfSampleFormatKnown(format) || portSamples.size() < xtfSourceBytes(format, dP) ||
        starboardSamples.size() < xtfSourceBytes(format, dS)) {
        return;
    }

    // This has to run before anything is added to out, so that the note and the ping both come
    // after the start of a new file set. The port side's count alone is compared.
    decideHeader(port, variant, 4 + band, dP, control, out);
    addNote(kind, out);
    const std::span<uint8_t> r = recordBuffer(xtfPingRecordSize(2, n));
    const XtfGeneralFacts general = neighbours_.generalFacts();
    // The local reference keeps this survey record alive while the header is filled, even if the
    // receiver's thread sets a newer one.
    const std::shared_ptr<const TarvikKQSSS> survey = survey_->latest.get();
    XTFFormat::fillPingHeader(port, r.first<kXtfPingHeaderSize>(), 2, n, survey.get(), general);
    const size_t portAt = kXtfPingHeaderSize;
    const size_t starboardAt = portAt + kXtfChannelHeaderSize + 2 * size_t{n};
    XTFFormat::fillChannelHeader(port, r.subspan(portAt).first<kXtfChannelHeaderSize>(), 0, n, general.waterSoundSpeed);
    XTFFormat::fillChannelHeader(starboard, r.subspan(starboardAt).first<kXtfChannelHeaderSize>(), 1, n,
                                 general.waterSoundSpeed);
    // The port side is stored from its far end to its near end, as a port channel reads.
    convertXtfSamples(portSamples, format, port.weightingFactor, dP, rule, true, samplesAt(r, portAt, dP, n, false));
    convertXtfSamples(starboardSamples, format, starboard.weightingFactor, dS, rule, false,
                      samplesAt(r, starboardAt, dS, n, true));
    out.add(r, {}, routed.mayRoll);
}

void XtfWriter::encodeSubBottom(const RoutedRecord& routed, const StorageControl& control, EncodedRecords& out) {
    SonarDataHeader trace{};
    if (!trace.readFrom(routed.body)) return;
    if (!systemTypeTraits(neighbours_.systemType()).writesSubBottomTraceFile) return;
    const uint8_t channel = routed.header.channel;
    const int kind = xtfSubBottomKind(channel);
    if (kind != routed.kind) return;
    const uint16_t format = trace.dataFormat;
    const uint32_t n = xtfSampleCount(trace);
    const std::span<const uint8_t> source = routed.body.subspan(kSonarDataHeaderSize);
    if (!xtfSampleFormatKnown(format) || source.size() < xtfSourceBytes(format, n)) return;

    decideHeader(trace, XtfVariantSubBottom, channel == 0 ? 0 : 1, n, control, out);
    addNote(kind, out);
    const std::span<uint8_t> r = recordBuffer(xtfPingRecordSize(1, n));
    const XtfGeneralFacts general = neighbours_.generalFacts();
    const std::shared_ptr<const TarvikKQSSS> survey = survey_->latest.get();
    XTFFormat::fillPingHeader(trace, r.first<kXtfPingHeaderSize>(), 1, n, survey.get(), general);
    XTFFormat::fillChannelHeader(trace, r.subspan(kXtfPingHeaderSize).first<kXtfChannelHeaderSize>(), channel, n,
                                 general.waterSoundSpeed);
    convertXtfSamples(source, format, trace.weightingFactor, n, XtfSampleRule::SubBottom, false,
                      samplesAt(r, kXtfPingHeaderSize, n, n, true));
    out.add(r, {}, routed.mayRoll);
}

// Compares count with the one remembered for the slot. With the setting on, 1200 after 1000 starts
// a new file set and 1200 is remembered; with it off, 1000 stays until a file header is owed.
// After recordingIdle the slot is unknown, so the first ping sets the count without starting a
// set. The 64-bit slots keep -1 apart from every 32-bit count.
void XtfWriter::decideHeader(const SonarDataHeader& ping, int variant, int slot, uint32_t count,
                             const StorageControl& control, EncodedRecords& out) {
    int64_t& remembered = memory_[static_cast<size_t>(slot)];
    bool owed = out.fileHeaderOwed();
    if (!owed && control.newFileOnFormatChange != 0 && remembered != kUnknown && remembered != count) {
        // A new sample count: the files of the set close and new ones begin with a header that
        // describes it.
        out.startNewFileSet();
        owed = true;
    }
    if (owed) {
        headerPing_ = ping;
        headerVariant_ = variant;
    }
    if (owed || remembered == kUnknown) remembered = count;
}

// The kind picks just the builder; ping and variant come from the last decideHeader that found a
// header owed, so that call must come first.
std::span<const uint8_t> XtfWriter::fileHeader(int kind, std::string_view path, const StorageControl& /*control*/) {
    return headers_[headerFamily(kind)].buildFileHeader(headerPing_, headerVariant_, path, neighbours_.systemFacts());
}

void XtfWriter::listenTo(TarvikMessageReceiver& receiver) {
    receiver.addNTEObserver([inputs = survey_](const TarvikKQNTE& note) { inputs->notes.put(makeXtfNotesRecord(note)); });
    receiver.addSSSObserver([inputs = survey_](const TarvikKQSSS& record) { inputs->latest.set(record); });
}

// Taking the note empties its slot, so it is written once per kind. The member note_ keeps the
// record alive beyond this call, until the next one replaces it.
void XtfWriter::addNote(int kind, EncodedRecords& out) {
    note_ = survey_->notes.take(kind);
    if (note_) out.add(*note_, {}, false);
}

std::span<uint8_t> XtfWriter::recordBuffer(size_t size) {
    // Kept between pings: a steady stream allocates nothing. Not cleared: the headers zero
    // their own bytes and samplesAt the rest, so each byte of a record is written once.
    if (record_.size() < size) record_.resize(size);
    // The vector never shrinks, so after a longer ping it exceeds size and the view is cut to this
    // record. The next call reuses the same bytes.
    return {record_.data(), size};
}

// Count must not exceed room, or the unsigned length for memset wraps round. For 990 samples in a
// room of 1000, 1980 bytes are returned and the 20 behind them zeroed; with last set, zeroing runs
// on to the record's end.
std::span<uint8_t> XtfWriter::samplesAt(std::span<uint8_t> record, size_t channelAt, uint32_t count, uint32_t room,
                                        bool last) {
    const size_t first = channelAt + kXtfChannelHeaderSize;
    const size_t written = first + 2 * size_t{count};
    const size_t zeroTo = last ? record.size() : first + 2 * size_t{room};
    std::memset(record.data() + written, 0, zeroTo - written);
    return record.subspan(first, 2 * size_t{count});
}

}  // namespace qv
