/*
 * Holds one subsystem's array information message and a calibration message for each of two sides.
 * A message passes through takeMessage, which checks marker, subsystem and size, drops exact
 * repeats and stores its own copy. The stored information block then supplies the names of the
 * calibration files, so it has to be present before a name can be built. A change counter moves
 * with each stored or cleared record, which lets a holder notice new data without comparing it.
 */
#include "bathymetry/state/SonarArrayInfo.h"

#include <cctype>
#include <cstring>

namespace qv {

namespace {

// The 1011 body size its own table and entry counts announce; 0 when they are out of range.
size_t announcedCalibrationSize(std::span<const uint8_t> body) {
    // The two counts lie inside the fixed block, so this check must come before the reads below.
    if (body.size() < kCalibrationBlockSize) return 0;
    int32_t tables = 0, entries = 0;
    std::memcpy(&tables, body.data() + offsetof(CalibrationBlock, tables), sizeof tables);
    std::memcpy(&entries, body.data() + offsetof(CalibrationBlock, entries), sizeof entries);
    if (tables < 1 || tables > kMaxCalibrationTables) return 0;
    if (entries < kMinCalibrationEntries || entries > kMaxCalibrationEntries) return 0;
    return calibrationBodySize(tables, entries);
}

// The whole header is compared too: an equal body under a changed header counts as a new record.
bool sameBytes(const SonarMessage* stored, const SonarMessageHeader& header, std::span<const uint8_t> body) {
    if (!stored || stored->bodySize() != body.size()) return false;
    if (std::memcmp(&stored->header, &header, sizeof header) != 0) return false;
    return std::memcmp(stored->body().data(), body.data(), body.size()) == 0;
}

}  // namespace

bool isArrayIdentifier(std::string_view text) {
    if (text.empty() || text.size() >= kArrayTextChars) return false;
    // The cast matters because isalnum is undefined for a negative char, which a byte above 127
    // can be.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

SonarArrayInfo::SonarArrayInfo(int subsystem) {
    if (subsystem >= 0 && subsystem < kNoSubsystem) setSubsystem(subsystem);
}

// Duplicates the messages themselves, so the copy can change without touching this object; one
// failed duplicate gives nullopt, never a partial set.
std::optional<SonarArrayInfo> SonarArrayInfo::copy() const {
    std::optional<SonarArrayInfo> c(std::in_place);
    c->fromFile_ = fromFile_;
    c->subsystem_ = subsystem_;
    c->changeCount_ = changeCount_;
    c->lastError_ = lastError_;
    auto copyOf = [](const SonarMessagePtr& m, SonarMessagePtr& to) {
        if (m) to = copyMessage(*m);
        // An empty source slot is a success; only a message that was there and could not be copied
        // fails.
        return !m || to;
    };
    if (!copyOf(info_, c->info_) || !copyOf(calibration_[0], c->calibration_[0]) ||
        !copyOf(calibration_[1], c->calibration_[1]))
        return std::nullopt;
    return c;
}

void SonarArrayInfo::clear() {
    calibration_[0].reset();
    calibration_[1].reset();
    info_.reset();
    ++changeCount_;
    fromFile_ = false;
}

// Setting the number already in force still clears the records and counts a change.
void SonarArrayInfo::setSubsystem(int subsystem) {
    if (subsystem < 0 || subsystem >= kNoSubsystem) return;
    subsystem_ = subsystem;
    clear();
}

// The pointer is borrowed and ends when that side's record is replaced or cleared.
const SonarMessage* SonarArrayInfo::calibrationMessage(int side) const {
    return side == 0 || side == 1 ? calibration_[static_cast<size_t>(side)].get() : nullptr;
}

ArrayInformationBlock SonarArrayInfo::informationBlock() const {
    if (!info_) return ArrayInformationBlock{};
    return ArrayInformationBlock::fromBytes(info_->body());
}

// True means a record changed; a refused message and an exact repeat both give false.
bool SonarArrayInfo::takeMessage(const SonarMessage& message) {
    const SonarMessageHeader& h = message.header;
    if (h.marker != kMessageMarker || h.subsystem != subsystem_) return false;
    const std::span<const uint8_t> body = message.body();
    if (h.type == ArrayInfoMessage) {
        if (body.size() < kArrayInformationBlockSize) return false;
        SonarMessageHeader kept = h;
        // Bytes after the block are dropped and the size is set to match, so a repeat with the
        // same tail still equals the stored record.
        kept.bodySize = kArrayInformationBlockSize;
        const auto block = body.first(kArrayInformationBlockSize);
        if (sameBytes(info_.get(), kept, block)) return false;
        SonarMessagePtr copy = makeMessage(kept, block);
        if (!copy) return false;
        info_ = std::move(copy);
        ++changeCount_;
        return true;
    }
    if (h.type == ArrayCalibrationMessage && (h.channel == 0 || h.channel == 1)) {
        // The tables are read by count: a body that does not hold exactly what its counts
        // announce would hand the engine short or shifted tables.
        const size_t announced = announcedCalibrationSize(body);
        // The zero test is needed by itself: an empty body announces 0 and would match its own
        // size.
        if (announced == 0 || announced != body.size()) return false;
        SonarMessagePtr& slot = calibration_[h.channel];
        if (sameBytes(slot.get(), h, body)) return false;
        // Copied before the slot is touched, so a failed copy leaves the former record in place.
        SonarMessagePtr copy = copyMessage(message);
        if (!copy) return false;
        slot = std::move(copy);
        ++changeCount_;
        return true;
    }
    return false;
}

ArrayInfoResult SonarArrayInfo::fail(ArrayInfoResult code, std::string text) {
    lastError_ = std::move(text);
    return code;
}

SonarMessagePtr SonarArrayInfo::buildInformationMessage(const ArrayInformationBlock& block) const {
    SonarMessagePtr m = makeMessage(ArrayInfoMessage, kArrayInformationBlockSize, CommandReply);
    if (!m) return m;
    // takeMessage refuses a message whose subsystem differs from this one.
    m->header.subsystem = static_cast<uint8_t>(subsystem_);
    const auto bytes = block.bytes();
    std::memcpy(m->body().data(), bytes.data(), bytes.size());
    return m;
}

// An empty name comes with the reason in result; side indexes the block's arrays directly and must
// be 0 or 1.
std::string SonarArrayInfo::calibrationFileName(int side, ArrayInfoResult& result) const {
    result = NONE;
    if (!info_) {
        result = NOARRAYINFO;
        return {};
    }
    // Kept in a local because part and serial are views that must not outlive it.
    const ArrayInformationBlock b = informationBlock();
    const std::string_view part = fieldText(b.partNumber[side]);
    const std::string_view serial = fieldText(b.serialNumber[side]);
    // Numbers that may have come from the sonar name a file: only plain identifiers do.
    if (!isArrayIdentifier(part) || !isArrayIdentifier(serial)) {
        result = SN_OR_PN_BAD;
        return {};
    }
    const float f = b.frequency[side];
    // Fractions are cut, so 540.7 gives "_540.cal"; negative, NaN or huge values give 0, since
    // converting them could be undefined.
    const long kHz = f >= 0.0f && f < 1e9f ? static_cast<long>(f) : 0;
    return "ArrayCalibration_" + std::string(part) + "_" + std::string(serial) + "_" + std::to_string(kHz) + ".cal";
}

}  // namespace qv
