/*
 * Translates the fixed-size blocks of a target file to and from their structs, field by field at
 * set byte offsets. Each encode clears its block and fills it through a ByteWriter, and the
 * matching decode reads the same offsets through a ByteReader, so a change of offset or width on
 * one side needs the same change on the other. An offset past the block raises no error; it shows
 * up as missing data or zeros. storedState stands apart and maps the state of a target to the one
 * it has once stored.
 */
#include "targets/model/TargetRecord.h"

#include <algorithm>

#include "targets/model/ByteCodec.h"

namespace qv::glimmark {

// The first test takes in all values up to StateReceivedIncomplete, so the later ones see only
// larger values. A state without a rule here is returned unchanged.
uint32_t storedState(uint32_t state) {
    if (state <= StateReceivedIncomplete) return StateStoredIncomplete;
    if (state == StateReceivedComplete) return StateStoredComplete;
    if (state == 4) return StateSaved;
    if (state == 5) return StateSavedOther;
    return state;
}

std::string TargetRecord::remarksText() const { return fieldText(remarks); }
void TargetRecord::setRemarks(std::string_view text) { copyText(remarks, text); }
std::string TargetRecord::sourceTextString() const { return fieldText(sourceText); }
std::string SerialBlock::tidNameText() const { return fieldText(tidName); }

namespace {

// Takes 16 bytes from at, so points written at 72 end just where those at 88 begin.
void encodePoints(ByteWriter& w, size_t at, const MeasurePoints& p) {
    w.i32(at, p.startSample);
    w.i32(at + 4, p.startPing);
    w.i32(at + 8, p.endSample);
    w.i32(at + 12, p.endPing);
}

MeasurePoints decodePoints(const ByteReader& r, size_t at) {
    // The values are matched by position: start sample, start ping, end sample, end ping, as
    // encodePoints writes them.
    return {r.i32(at), r.i32(at + 4), r.i32(at + 8), r.i32(at + 12)};
}

}  // namespace

void encode(const TargetRecord& t, std::span<uint8_t, kTargetRecordSize> out) {
    // Bytes that no field covers, such as 41 to 47 and 60 to 63, are thus written as zero rather
    // than as leftovers of the buffer.
    std::fill(out.begin(), out.end(), uint8_t{0});
    ByteWriter w(out);
    w.u32(0, t.state);
    w.i32(4, t.announcedPings);
    w.i32(8, t.pingCount);
    w.i32(12, t.targetNumber);
    w.i32(16, t.resaveCount);
    w.i32(20, t.markedSample);
    w.i32(24, t.markedPing);
    w.i32(28, t.centreSample);
    w.i32(32, t.centrePing);
    w.i32(36, t.soundSpeed);
    w.u8(40, t.bottomConfirmed);
    w.f64(48, t.confirmedAltitude);
    w.i32(56, t.bottomSample);
    w.f64(64, t.targetX);
    w.f64(72, t.targetY);
    w.f64(80, t.groundRange);
    w.f64(88, t.slantRange);
    w.f64(96, t.pixelSize);
    // The arrays must fit between the offsets: 128 bytes for remarks (104 to 232), 768 for the
    // palette (232 to 1000) and 512 for sourceText (1000 to 1512). A longer one would have its end
    // overwritten by the field after it.
    w.bytes(104, t.remarks.data(), kRemarksSize);
    w.bytes(232, t.palette.data(), kPaletteSize);
    w.bytes(1000, t.sourceText.data(), kSourceTextSize);
    w.i32(1512, t.systemType);
    // Entry i lies at 1516 + 4 * i, so the second one is at 1520.
    for (int i = 0; i < kNavOffsetCount; ++i) w.f32(1516 + 4 * static_cast<size_t>(i), t.navOffsets[static_cast<size_t>(i)]);
}

TargetRecord decodeTargetRecord(std::span<const uint8_t, kTargetRecordSize> in) {
    ByteReader r(in);
    TargetRecord t;
    t.state = r.u32(0);
    t.announcedPings = r.i32(4);
    t.pingCount = r.i32(8);
    t.targetNumber = r.i32(12);
    t.resaveCount = r.i32(16);
    t.markedSample = r.i32(20);
    t.markedPing = r.i32(24);
    t.centreSample = r.i32(28);
    t.centrePing = r.i32(32);
    t.soundSpeed = r.i32(36);
    t.bottomConfirmed = r.u8(40);
    t.confirmedAltitude = r.f64(48);
    t.bottomSample = r.i32(56);
    t.targetX = r.f64(64);
    t.targetY = r.f64(72);
    t.groundRange = r.f64(80);
    t.slantRange = r.f64(88);
    t.pixelSize = r.f64(96);
    r.bytes(104, t.remarks.data(), kRemarksSize);
    // The file may hold a field without a terminating zero; setting the last byte ends the text
    // inside the array. sourceText gets the same below.
    t.remarks.back() = '\0';
    r.bytes(232, t.palette.data(), kPaletteSize);
    r.bytes(1000, t.sourceText.data(), kSourceTextSize);
    t.sourceText.back() = '\0';
    t.systemType = r.i32(1512);
    for (int i = 0; i < kNavOffsetCount; ++i) t.navOffsets[static_cast<size_t>(i)] = r.f32(1516 + 4 * static_cast<size_t>(i));
    return t;
}

void encode(const TargetMeasurement& m, std::span<uint8_t, kMeasurementSize> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    ByteWriter w(out);
    w.f64(0, m.xDistance);
    w.f64(8, m.yDistance);
    w.f64(16, m.totalDistance);
    w.f64(24, m.shadowRange);
    w.f64(32, m.shadowLength);
    w.f64(40, m.length);
    w.f64(48, m.width);
    w.f64(56, m.area);
    w.f64(64, m.height);
    // From here on the offsets are uneven: a set of points takes 16 bytes and the double that
    // follows lengthPoints, widthPoints and areaPoints takes 8, while heightPoints has none. So
    // lengthPoints at 88 leads to 104 and widthPoints starts at 112.
    encodePoints(w, 72, m.heightPoints);
    encodePoints(w, 88, m.lengthPoints);
    w.f64(104, m.lengthYDistance);
    encodePoints(w, 112, m.widthPoints);
    w.f64(128, m.widthYDistance);
    encodePoints(w, 136, m.areaPoints);
    w.f64(152, m.areaYDistance);
}

TargetMeasurement decodeMeasurement(std::span<const uint8_t, kMeasurementSize> in) {
    ByteReader r(in);
    TargetMeasurement m;
    m.xDistance = r.f64(0);
    m.yDistance = r.f64(8);
    m.totalDistance = r.f64(16);
    m.shadowRange = r.f64(24);
    m.shadowLength = r.f64(32);
    m.length = r.f64(40);
    m.width = r.f64(48);
    m.area = r.f64(56);
    m.height = r.f64(64);
    m.heightPoints = decodePoints(r, 72);
    m.lengthPoints = decodePoints(r, 88);
    m.lengthYDistance = r.f64(104);
    m.widthPoints = decodePoints(r, 112);
    m.widthYDistance = r.f64(128);
    m.areaPoints = decodePoints(r, 136);
    m.areaYDistance = r.f64(152);
    return m;
}

void encode(const SerialBlock& s, std::span<uint8_t, kSerialBlockSize> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    ByteWriter w(out);
    w.u32(0, s.serialValid);
    // The three floats fill bytes 4 to 15, right up to tidName at 16.
    for (size_t i = 0; i < 3; ++i) w.f32(4 + 4 * i, s.peeValues[i]);
    w.bytes(16, s.tidName.data(), kTidNameSize);
}

SerialBlock decodeSerialBlock(std::span<const uint8_t, kSerialBlockSize> in) {
    ByteReader r(in);
    SerialBlock s;
    // The flag is handed on as read; save sets it to 1 before it encodes the block.
    s.serialValid = r.u32(0);
    for (size_t i = 0; i < 3; ++i) s.peeValues[i] = r.f32(4 + 4 * i);
    r.bytes(16, s.tidName.data(), kTidNameSize);
    s.tidName.back() = '\0';
    return s;
}

// The fields take bytes 0 to 2; whatever the block has beyond them stays zero.
void encode(const TagBlock& t, std::span<uint8_t, kTagBlockSize> out) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    ByteWriter w(out);
    w.u16(0, t.reserved);
    w.u8(2, t.tagIndex);
}

TagBlock decodeTagBlock(std::span<const uint8_t, kTagBlockSize> in) {
    ByteReader r(in);
    return TagBlock{r.u16(0), r.u8(2)};
}

}  // namespace qv::glimmark
