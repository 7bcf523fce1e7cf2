#include "core/topside/TopsideSystemCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/app/TopsideTraits.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/FreeDiskSpace.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/RecordFileName.h"
#include "core/settings/StorageIF.h"
#include "core/topside/TopsideLinks.h"
#include "core/topside/TopsideMessageRules.h"
#include "platform/NativePath.h"

namespace qv::topside {

namespace {

constexpr size_t kNameField = kPathBodySize;  // 256-byte texts: names and folders
constexpr size_t kRecordNameAt = 4;
constexpr size_t kStatusNameAt = 12;
// In the status reply's reserved bytes, after the name: 1 while the disk is behind the
// recording (what waits for it has waited a second or more, or pings are being left out),
// the pings this recording left out so, and while behind how far: the milliseconds the oldest
// waiting message has waited and the KB waiting.
constexpr size_t kStatusBehindAt = 268;
constexpr size_t kStatusNotRecordedAt = 272;
constexpr size_t kStatusLagMsAt = 276;
constexpr size_t kStatusLagKbAt = 280;
constexpr int kBytesPerKb = 1024;
constexpr int kMegabyteShift = 20;

// The binning and swath limits a peer may set.
constexpr float kDistanceBinLow = 0.025f, kDistanceBinHigh = 4.0f;
constexpr float kAngleBinLow = 0.25f, kAngleBinHigh = 2.0f;
constexpr float kSwathLow = 10.0f, kSwathHigh = 800.0f;
constexpr float kSwathGateLow = 2.0f, kSwathGateHigh = 24.0f;

bool within(float v, float low, float high) { return v >= low && v <= high; }  // false for NaN

// Whether a file can be made and removed in the folder. Permissions alone do not say it: a
// kernel folder (sysfs, procfs) or a full or read-only volume passes access() for root and
// still holds no file, and the next recording would stop in error.
bool holdsFiles(const std::string& folder) {
    std::string probe = folder + (folder.ends_with('/') ? "" : "/") + ".record-probe-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return ::unlink(probe.c_str()) == 0;
}

// The folder at nativePath with ".." and links resolved, when it is an existing folder the
// program can create files in and its volume has more than minimumFreeMb megabytes free (as
// the disk alarm counts them: a folder it would sound for at once cannot hold a recording).
std::optional<std::string> recordableFolder(const std::string& nativePath, int32_t minimumFreeMb) {
    char resolved[PATH_MAX];
    if (::realpath(nativePath.c_str(), resolved) == nullptr) return std::nullopt;
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(resolved, W_OK | X_OK) != 0) return std::nullopt;
    const int64_t freeBytes = freeDiskBytes(resolved);
    if (freeBytes < 0 || (freeBytes >> kMegabyteShift) <= std::max<int64_t>(minimumFreeMb, 0)) return std::nullopt;
    if (!holdsFiles(resolved)) return std::nullopt;
    return std::string(resolved);
}

void replyFloat(TopsideAnswer& answer, uint16_t type, uint8_t subsystem, float value) {
    uint8_t body[4];
    bytes::putLe<float>(body, 0, value);
    answer.reply(type, subsystem, body);
}

}  // namespace

bool TopsideSystemCommands::handles(uint16_t type) {
    switch (type) {
    case SystemCodeMessage: case SonarLinkStatusMessage: case OutputModeMessage:
    case BathyProcessingEnableMessage: case BinningMethodMessage: case DistanceBinSizeMessage:
    case AngleBinSizeMessage: case SwathWidthMessage: case SwathGateMessage: case RecordControlMessage:
    case RecordStatusMessage: case RecordFolderMessage: case RecordStavesMessage:
        return true;
    default: return false;
    }
}

int32_t TopsideSystemCommands::recordStateWord(int32_t recordState) {
    switch (recordState) {
    case StorageStatus::kRecording: return 1;
    case StorageStatus::kRecordError: return 2;
    default: return 0;  // 2 and 4 are stopped; what no one defined counts as stopped too
    }
}

void TopsideSystemCommands::handle(const SonarMessage& request, TopsideAnswer& answer) {
    const Request r{request.header, TopsideRequestBody(request.body())};
    const uint16_t type = request.header.type;
    switch (type) {
    case SystemCodeMessage:
        if (r.query()) replyWord(answer, type, 0, topsideTraits(deps_.app.systemType.load()).systemCode);
        else answer.notice(type, r.header.subsystem, NoticeRefused);
        break;
    case SonarLinkStatusMessage:
        if (r.query()) replyWord(answer, type, 0, deps_.general.sonarNetworkFlag.load() != 0 ? 0 : 1);
        else answer.notice(type, r.header.subsystem, NoticeRefused);
        break;
    case OutputModeMessage: outputMode(r, answer); break;
    case RecordControlMessage: recordControl(r, answer); break;
    case RecordStatusMessage: recordStatus(r, answer); break;
    case RecordFolderMessage: recordFolder(r, answer); break;
    case RecordStavesMessage: recordStaves(r, answer); break;
    default: bathymetry(r, answer); break;
    }
}

void TopsideSystemCommands::outputMode(const Request& r, TopsideAnswer& answer) {
    if (!r.set()) {
        // The mode in force, then a word the peers read as 0.
        replyWords(answer, OutputModeMessage, 0, {static_cast<uint32_t>(deps_.app.topsideOutputMode.load()), 0u});
        return;
    }
    // A set may come without body: no code to read, nothing chosen.
    const std::optional<uint32_t> code = r.body.unsignedWord(0);
    if (!code) {
        answer.notice(OutputModeMessage, r.header.subsystem, NoticeBodyTooShort);
        return;
    }
    deps_.app.topsideOutputMode.store(outputModeOfCode(*code));
}

void TopsideSystemCommands::bathymetry(const Request& r, TopsideAnswer& answer) {
    if (deps_.app.bathyFrequency == 0) {
        answer.notice(r.header.type, 0, NoticeRefused);
        return;
    }
    switch (r.header.type) {
    case BathyProcessingEnableMessage: processingEnable(r, answer); break;
    case BinningMethodMessage: binningMethod(r, answer); break;
    case DistanceBinSizeMessage:
    case AngleBinSizeMessage: binSize(r, answer); break;
    case SwathWidthMessage: swathWidth(r, answer); break;
    case SwathGateMessage: swathGate(r, answer); break;
    default: break;
    }
}

void TopsideSystemCommands::processingEnable(const Request& r, TopsideAnswer& answer) {
    TopsideBathyState& state = deps_.bathymetry;
    if (r.query()) {
        replyWord(answer, BathyProcessingEnableMessage, 0, state.processing() != 0 ? 1 : 0);
        return;
    }
    if (!r.set()) return;
    const int32_t v = r.body.word(0).value_or(-1);
    if (v == 0) {
        if (state.processing() != 0) state.setProcessing(0);
    } else if (v == 1) {
        if (state.processing() == 0) state.setProcessing(state.savedProcessing());
    } else {
        answer.notice(BathyProcessingEnableMessage, r.header.subsystem, NoticeRefused);
    }
}

void TopsideSystemCommands::binningMethod(const Request& r, TopsideAnswer& answer) {
    BathyBinningSettings& binning = deps_.binning;
    if (r.query()) {
        replyWord(answer, BinningMethodMessage, r.header.subsystem, binning.binningMethod.load());
        return;
    }
    if (!r.set()) return;
    const int32_t v = r.body.word(0).value_or(0);
    if (v != 1 && v != 2) {
        answer.notice(BinningMethodMessage, r.header.subsystem, NoticeRefused);
        return;
    }
    binning.binningMethod.store(v);
    binning.markChanged();
}

void TopsideSystemCommands::binSize(const Request& r, TopsideAnswer& answer) {
    const bool distance = r.header.type == DistanceBinSizeMessage;
    BathyBinningSettings& binning = deps_.binning;
    std::atomic<float>& size = distance ? binning.distanceBinSize : binning.angleBinSize;
    if (r.query()) {
        replyFloat(answer, r.header.type, r.header.subsystem, size.load());
        return;
    }
    if (!r.set()) return;
    const float v = r.body.real(0).value_or(0);
    if (!(distance ? within(v, kDistanceBinLow, kDistanceBinHigh) : within(v, kAngleBinLow, kAngleBinHigh))) {
        answer.notice(r.header.type, r.header.subsystem, NoticeRefused);
        return;
    }
    size.store(v);
    binning.markChanged();
}

void TopsideSystemCommands::swathWidth(const Request& r, TopsideAnswer& answer) {
    if (r.query()) {
        replyFloat(answer, SwathWidthMessage, r.header.subsystem, deps_.bathymetry.swathWidth());
        return;
    }
    if (!r.set()) return;
    const float v = r.body.real(0).value_or(0);
    if (!within(v, kSwathLow, kSwathHigh)) {
        answer.notice(SwathWidthMessage, r.header.subsystem, NoticeRefused);
        return;
    }
    deps_.bathymetry.setSwathWidth(v);
}

void TopsideSystemCommands::swathGate(const Request& r, TopsideAnswer& answer) {
    BathyBinningSettings& binning = deps_.binning;
    if (r.query()) {
        uint8_t body[kSwathGateBodySize] = {};
        body[0] = static_cast<uint8_t>(binning.EnableMaxSwathGate.load());
        bytes::putLe<float>(body, 4, binning.maxSwathGate.load());
        answer.reply(SwathGateMessage, r.header.subsystem, body);
        return;
    }
    if (!r.set()) return;
    const uint8_t enable = r.body.bytes().empty() ? 2 : r.body.bytes()[0];
    const float gate = r.body.real(4).value_or(0);
    if (enable > 1 || !within(gate, kSwathGateLow, kSwathGateHigh)) {
        answer.notice(SwathGateMessage, r.header.subsystem, NoticeRefused);
        return;
    }
    binning.EnableMaxSwathGate.store(enable);
    binning.maxSwathGate.store(gate);
    binning.markChanged();
}

void TopsideSystemCommands::recordControl(const Request& r, TopsideAnswer& answer) {
    StorageIF& storage = deps_.storage;
    if (r.query()) {
        const StorageControl c = storage.getStorageControl();
        const bool recording = c.recordCommand == RecordCommandRecord;
        uint8_t body[kRecordControlReplyBodySize] = {};
        bytes::putLe<int32_t>(body, 0, recording ? 1 : 0);
        putText(body, kRecordNameAt, recording ? c.currentRecordName : c.recordFileName, kNameField);
        answer.reply(RecordControlMessage, 0, body);
        return;
    }
    if (!r.set()) return;
    const int32_t command = r.body.word(0).value_or(-1);
    bool terminated = false;
    const std::string name = r.body.text(kRecordNameAt, kNameField, kNameField, &terminated);
    if (!name.empty() && terminated) {
        // The name comes from the network and becomes part of a path.
        if (!naming::isPlainRecordName(name)) {
            answer.notice(RecordControlMessage, 0, NoticeRefused);
            return;
        }
        storage.modifyControl([&](StorageControl& c) { c.recordFileName = name; });
    }
    if (command == 0) {
        storage.modifyControl([](StorageControl& c) { c.recordCommand = RecordCommandStop; });
    } else if (command == 1) {
        const bool bathymetric = deps_.app.bathyFrequency != 0;
        const int32_t binning = deps_.binning.binningMethod.load();
        storage.modifyControl([&](StorageControl& c) { c.setRecordCommand(true, bathymetric, binning); });
    } else {
        answer.notice(RecordControlMessage, 0, NoticeRefused);
    }
}

void TopsideSystemCommands::recordStatus(const Request& r, TopsideAnswer& answer) {
    if (!r.query()) return;
    const StorageControl c = deps_.storage.getStorageControl();
    const StorageStatus s = deps_.storage.getStorageStatus();
    const int32_t state = recordStateWord(s.recordState);
    const bool recording = state == 1;
    uint8_t body[kRecordStatusReplyBodySize] = {};
    bytes::putLe<int32_t>(body, 0, state);
    bytes::putLe<uint32_t>(body, 4, recording ? static_cast<uint32_t>(s.lastWrittenFileSize / kBytesPerKb) : 0u);
    bytes::putLe<uint32_t>(body, 8, static_cast<uint32_t>(std::max<int64_t>(s.freeDiskSpace, 0) >> kMegabyteShift));
    putText(body, kStatusNameAt, recording ? c.currentRecordName : c.recordFileName, kNameField);
    bytes::putLe<uint32_t>(body, kStatusBehindAt, recording && s.recordBehind ? 1u : 0u);
    bytes::putLe<uint32_t>(body, kStatusNotRecordedAt,
                           static_cast<uint32_t>(std::min<uint64_t>(s.pingsNotRecordedBehind, UINT32_MAX)));
    const bool behind = recording && s.recordBehind;
    bytes::putLe<uint32_t>(body, kStatusLagMsAt,
                           behind ? static_cast<uint32_t>(std::clamp<int64_t>(s.recordLagMs, 0, UINT32_MAX)) : 0u);
    bytes::putLe<uint32_t>(body, kStatusLagKbAt,
                           behind ? static_cast<uint32_t>(std::min<uint64_t>(s.recordLagBytes / static_cast<uint64_t>(kBytesPerKb), UINT32_MAX)) : 0u);
    answer.reply(RecordStatusMessage, 0, body);
}

void TopsideSystemCommands::recordFolder(const Request& r, TopsideAnswer& answer) {
    StorageIF& storage = deps_.storage;
    if (r.query()) {
        uint8_t body[kPathBodySize] = {};
        putText(body, 0, storage.getStorageControl().recordDir, kNameField);
        answer.reply(RecordFolderMessage, 0, body);
        return;
    }
    if (!r.set()) return;
    bool terminated = false;
    const std::string folder = r.body.text(0, kNameField, kNameField, &terminated);
    // A peer may move the recording only to a folder that exists, the program can write in and
    // that has room for a recording; what is stored is that folder with its ".." and links
    // resolved, so the check holds for what the recorder opens.
    const std::optional<std::string> resolved =
        folder.empty() || !terminated ? std::nullopt
                                      : recordableFolder(platform::toNativePath(folder), deps_.minDiskFreeMb());
    if (!resolved) {
        answer.notice(RecordFolderMessage, 0, NoticeRefused);
        return;
    }
    storage.modifyControl([&](StorageControl& c) {
        // The folder the operator chose stays known while peers move the recording, for a
        // recording that cannot be opened in theirs.
        if (c.recordDirFromPeer.empty() || c.recordDirFromPeer != c.recordDir) c.recordDirBeforePeer = c.recordDir;
        c.recordDir = *resolved;
        c.recordDirFromPeer = *resolved;
    });
}

void TopsideSystemCommands::recordStaves(const Request& r, TopsideAnswer& answer) {
    StorageIF& storage = deps_.storage;
    if (r.query()) {
        replyWord(answer, RecordStavesMessage, 0, storage.getStorageControl().active(KindStaveOkd) ? 1 : 0);
        return;
    }
    if (!r.set()) return;
    const uint8_t on = r.body.word(0).value_or(0) != 0 ? 1 : 0;
    storage.modifyControl([&](StorageControl& c) { c.kindActive[KindStaveOkd] = on; });
}

}  // namespace qv::topside
