/*
 * Keeps the pings of a target in memory and turns the whole target into a file and back. addPing
 * fills slots from messages; save packs the held slots to the front and writes the magic, the
 * fixed blocks, the main ping and then the slots; load reads the same order, with fewer blocks for
 * magics below kTargetMagicC. mainPing_ is a bare pointer that these paths share: it points into a
 * slot or at ownMainPing_, so code that frees or replaces pings must keep it in step. setPath has
 * to come before save, load or deleteFile.
 */
#include "targets/model/Target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv::glimmark {

namespace {

constexpr size_t kPingHeadSize = kMessageHeaderSize + sizeof(SonarDataHeader);

// Grows the buffer by fileSize() and fills the new part, so fileSize() must cover both headers and
// two bytes for each entry of samples.
void appendPing(std::vector<uint8_t>& out, const PingRecord& p) {
    const size_t at = out.size();
    out.resize(at + p.fileSize());
    std::memcpy(out.data() + at, &p.header, kMessageHeaderSize);
    std::memcpy(out.data() + at + kMessageHeaderSize, &p.data, sizeof(SonarDataHeader));
    uint8_t* s = out.data() + at + kPingHeadSize;
    for (uint16_t v : p.samples) {
        *s++ = static_cast<uint8_t>(v);
        *s++ = static_cast<uint8_t>(v >> 8);
    }
}

std::string errnoText(int e) { return std::strerror(e); }

// Reads exactly n bytes; false on a short read.
bool readWhole(FILE* f, void* data, size_t n) { return n == 0 || std::fread(data, 1, n, f) == n; }

// Null means that the file ended early. The head is decoded first because its sampleCount says how
// many bytes follow, two for each sample.
std::unique_ptr<PingRecord> readPing(FILE* f) {
    auto p = std::make_unique<PingRecord>();
    uint8_t head[kPingHeadSize];
    if (!readWhole(f, head, sizeof head)) return nullptr;
    std::memcpy(&p->header, head, kMessageHeaderSize);
    p->data.readFrom(std::span<const uint8_t>(head + kMessageHeaderSize, sizeof(SonarDataHeader)));
    const size_t n = p->data.sampleCount;
    std::vector<uint8_t> raw(2 * n);
    if (!readWhole(f, raw.data(), raw.size())) return nullptr;
    p->samples.resize(n);
    for (size_t i = 0; i < n; ++i) p->samples[i] = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    return p;
}

}  // namespace

target::target() = default;

target::target(const SerialValues& values) {
    copyText(serial.tidName, values.tidName, kTidNameMaxChars);
    serial.peeValues = values.peeValues;
}

target::~target() = default;

// The pointer is cleared along with the pings, since it would dangle if it outlived the slot or
// the own copy it points at.
void target::freePings() {
    for (auto& p : pings_) p.reset();
    mainPing_ = nullptr;
    ownMainPing_.reset();
}

// The path stays, so the target can be loaded again; the serial block has its own
// clearSerialBlock.
void target::reset() {
    record = TargetRecord{};
    measurement = TargetMeasurement{};
    freePings();
}

void target::clearSerialBlock() { serial = SerialBlock{}; }

bool target::addPing(int index, const SonarMessage& message) {
    // This stands before the checks, so a refused message also moves a new target to
    // StateReceiving.
    if (record.state == StateNew) record.state = StateReceiving;
    const uint32_t body = message.bodySize();
    // The sample count worked out below subtracts kSonarDataHeaderSize from body, which is
    // unsigned; this test keeps that from wrapping.
    if (message.header.marker != kMessageMarker || message.header.type != SonarDataMessage ||
        body <= kSonarDataHeaderSize || index < 0 || index >= kMaxTargetPings) {
        return false;
    }
    // A second message for the same index overwrites the record in place, so a mainPing_ that
    // points at it stays valid.
    auto& slot = pings_[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<PingRecord>();
    PingRecord& p = *slot;
    p.header = message.header;
    p.data.readFrom(message.body());
    // The header's count may claim more samples than the body carries; keep what is there,
    // so nothing that reads the record later can run past its samples.
    const uint32_t held = std::min<uint32_t>(p.data.sampleCount, (body - kSonarDataHeaderSize) / 2);
    // With a body of 340 bytes and a claimed count of 80, (340 - 240) / 2 = 50 samples are kept
    // and the stored count becomes 50. An odd last byte is dropped.
    p.data.sampleCount = static_cast<uint16_t>(held);
    // The match is made as each ping arrives, so record.markedPing must be set beforehand. If no
    // main ping has been set by then, save picks one with nearestToMark.
    if (static_cast<int32_t>(p.data.pingNumber) == record.markedPing) mainPing_ = &p;
    // A value outside 0..held - 1 becomes 0. That is also the result when held is 0, so a reader
    // must still check for an empty sample list before it uses the value as a sample index.
    if (p.data.reserved232 < 0 || static_cast<uint32_t>(p.data.reserved232) >= held) p.data.reserved232 = 0;
    const uint8_t* s = message.body().data() + kSonarDataHeaderSize;
    p.samples.resize(held);
    for (uint32_t i = 0; i < held; ++i) p.samples[i] = static_cast<uint16_t>(s[2 * i] | (s[2 * i + 1] << 8));
    return true;
}

// Null stands for an empty slot as well as for a slot number out of range.
const PingRecord* target::ping(int slot) const {
    if (slot < 0 || slot >= kMaxTargetPings) return nullptr;
    return pings_[static_cast<size_t>(slot)].get();
}

PingRecord* target::ping(int slot) {
    if (slot < 0 || slot >= kMaxTargetPings) return nullptr;
    return pings_[static_cast<size_t>(slot)].get();
}

int target::heldPingCount() const {
    return static_cast<int>(std::count_if(pings_.begin(), pings_.end(), [](const auto& p) { return p != nullptr; }));
}

bool target::setMainPingSlot(int slot) {
    PingRecord* p = ping(slot);
    if (!p) return false;
    mainPing_ = p;
    // Freed only after mainPing_ has moved to the slot, so the pointer never refers to a freed
    // record. After a load this gives up the separate main ping read from the file.
    ownMainPing_.reset();
    return true;
}

PingRecord* target::nearestToMark() {
    PingRecord* best = nullptr;
    int64_t bestDistance = 0;
    for (auto& p : pings_) {
        if (!p) continue;
        // Worked out in 64 bits, so that two numbers far apart cannot overflow the difference.
        const int64_t d = std::llabs(static_cast<int64_t>(p->data.pingNumber) - record.markedPing);
        // The strict comparison lets the lower slot win a tie: with the mark at 100 and pings 98
        // and 102 in slots 0 and 1, ping 98 is taken.
        if (!best || d < bestDistance) {
            best = p.get();
            bestDistance = d;
        }
    }
    return best;
}

void target::setPath(std::string_view windowsText) {
    if (windowsText.size() < 2) return;
    filePath_ = std::string(windowsText);
}

int target::deleteFile() {
    if (filePath_.size() < 2) return -1;
    return ::unlink(platform::toNativePath(filePath_).c_str()) == 0 ? 0 : -1;
}

void target::fail(const std::string& what, int errorNumber) {
    lastError_ = what;
    lastErrorNumber_ = errorNumber;
}

int target::save() {
    if (filePath_.size() < 2) {
        fail("no file name");
        return -1;
    }
    // Chosen before the slots are packed and from the whole array, so it can be a ping beyond
    // record.pingCount.
    if (!mainPing_) mainPing_ = nearestToMark();
    if (!mainPing_) {
        fail("the target holds no ping");
        return -1;
    }
    // Held pings move to the front, in slot order: the file holds exactly those written.
    const int announced = std::clamp(record.pingCount, 0, kMaxTargetPings);
    // Slots are looked at up to record.pingCount, so the count must already cover the pings that
    // belong in the list.
    int written = 0;
    for (int i = 0; i < announced; ++i) {
        if (pings_[static_cast<size_t>(i)]) {
            // The slot at written is empty whenever it differs from i, so the move frees nothing.
            // The PingRecord itself keeps its address, which keeps mainPing_ valid. With a count
            // of 6 and pings in slots 0, 2 and 5, they end up in 0, 1 and 2.
            if (i != written) pings_[static_cast<size_t>(written)] = std::move(pings_[static_cast<size_t>(i)]);
            ++written;
        }
    }
    // Set before the record is encoded, because load reads exactly this many pings after the main
    // one. The new count and the packed slots remain in memory even if the write fails.
    record.pingCount = written;
    serial.serialValid = 1;

    std::vector<uint8_t> out(4 + kTargetRecordSize + kTagBlockSize + kMeasurementSize + kSerialBlockSize);
    size_t at = 0;
    const uint32_t magic = kTargetMagicC;
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(magic >> (8 * i));
    encode(record, std::span<uint8_t, kTargetRecordSize>(out.data() + at, kTargetRecordSize));
    at += kTargetRecordSize;
    encode(tag, std::span<uint8_t, kTagBlockSize>(out.data() + at, kTagBlockSize));
    at += kTagBlockSize;
    encode(measurement, std::span<uint8_t, kMeasurementSize>(out.data() + at, kMeasurementSize));
    at += kMeasurementSize;
    encode(serial, std::span<uint8_t, kSerialBlockSize>(out.data() + at, kSerialBlockSize));
    // The main ping goes ahead of the list as a full copy, so one that also sits in a written slot
    // is in the file twice, and load needs no index to find it.
    appendPing(out, *mainPing_);
    for (int i = 0; i < written; ++i) appendPing(out, *pings_[static_cast<size_t>(i)]);

    const std::string path = platform::toNativePath(filePath_);
    // Written whole under a temporary name and renamed over the file: a failure part-way
    // leaves the file that was there, and a FIFO in its place is refused, never waited on.
    platform::FileReplacement file(path);
    if (!file.ok()) {
        const int e = file.error();
        fail(file.outcome() == platform::FileOpen::NotRegular ? path + " is not a regular file"
                                                               : "cannot create " + path + ": " + errnoText(e),
             e);
        return -1;
    }
    if (!file.write(std::string_view(reinterpret_cast<const char*>(out.data()), out.size())) || !file.commit()) {
        const int e = file.error();
        fail("cannot write " + path + ": " + errnoText(e), e);
        return -1;
    }
    // Changed only after the commit, so a failed save keeps the state. The file holds the state
    // from before this mapping; load applies the same mapping to what it reads.
    record.state = storedState(record.state);
    lastError_.clear();
    return 0;
}

int target::load() {
    if (filePath_.size() < 2) {
        reset();
        fail("no file name");
        return -1;
    }
    const std::string path = platform::toNativePath(filePath_);
    FILE* f = platform::openRegularStream(path);
    if (!f) {
        // Saved at once, because building the message may change errno.
        const int e = errno;
        fail("cannot open " + path + ": " + errnoText(e), e);
        return -1;
    }
    // Failures after the open return through here, so the stream is closed once and no half-read
    // pings stay in the target.
    auto bad = [&](const char* why) {
        std::fclose(f);
        reset();
        fail(path + ": " + why);
        return -1;
    };
    uint8_t magicBytes[4];
    if (!readWhole(f, magicBytes, 4)) return bad("no magic");
    const uint32_t magic = static_cast<uint32_t>(magicBytes[0]) | (static_cast<uint32_t>(magicBytes[1]) << 8) |
                           (static_cast<uint32_t>(magicBytes[2]) << 16) | (static_cast<uint32_t>(magicBytes[3]) << 24);
    // The magic also decides which blocks follow: the tag block is read only for kTargetMagicC,
    // and the serial block for each accepted magic but kTargetMagicA. A block that is not in the
    // file keeps its default values.
    if (magic < kTargetMagicA || magic > kTargetMagicC) return bad("not a target file");

    std::array<uint8_t, kTargetRecordSize> rec;
    if (!readWhole(f, rec.data(), rec.size())) return bad("short target record");
    // The decoded blocks wait in locals; the members take them over only when the last ping has
    // been read.
    TargetRecord loaded = decodeTargetRecord(rec);
    TagBlock loadedTag;
    if (magic == kTargetMagicC) {
        std::array<uint8_t, kTagBlockSize> t;
        if (!readWhole(f, t.data(), t.size())) return bad("short tag block");
        loadedTag = decodeTagBlock(t);
    }
    std::array<uint8_t, kMeasurementSize> m;
    if (!readWhole(f, m.data(), m.size())) return bad("short measurement block");
    SerialBlock loadedSerial;
    if (magic != kTargetMagicA) {
        std::array<uint8_t, kSerialBlockSize> s;
        if (!readWhole(f, s.data(), s.size())) return bad("short serial block");
        loadedSerial = decodeSerialBlock(s);
    }
    auto main = readPing(f);
    if (!main) return bad("short main ping");
    // The count is used directly as an index into pings_, so it is checked before the loop.
    if (loaded.pingCount < 0 || loaded.pingCount > kMaxTargetPings) return bad("ping count out of range");

    // The earlier pings must go first: a file with fewer pings would otherwise leave old ones in
    // the higher slots.
    freePings();
    for (int i = 0; i < loaded.pingCount; ++i) {
        auto p = readPing(f);
        if (!p) return bad("short ping");
        pings_[static_cast<size_t>(i)] = std::move(p);
    }
    std::fclose(f);
    record = loaded;
    record.state = storedState(record.state);
    tag = loadedTag;
    measurement = decodeMeasurement(m);
    serial = loadedSerial;
    // The main ping gets its own owner here, as nothing in the file says which slot, if any, holds
    // the same ping.
    ownMainPing_ = std::move(main);
    mainPing_ = ownMainPing_.get();
    lastError_.clear();
    return 0;
}

int32_t displayNumber(const target* t) {
    if (!t) return -1;
    return t->record.state == StateSaved ? t->record.targetNumber : t->candidateNumber;
}

}  // namespace qv::glimmark
