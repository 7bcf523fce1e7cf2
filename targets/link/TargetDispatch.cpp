#include "targets/link/TargetDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/messages/MessageTypes.h"
#include "common/messages/PingValues.h"
#include "platform/MessageBoxService.h"
#include "targets/link/TargetOpenCheck.h"
#include "targets/model/TargetNaming.h"

namespace qv::glimmark {

namespace {

// The sound speed a target takes when its sender gave none it could use, m/s.
constexpr int32_t kUsualSoundSpeed = 1500;

// Body offsets of the start message as this program reads it.
constexpr size_t kAnnouncedPings = 0;
constexpr size_t kMarkedPing = 4;
constexpr size_t kMarkedSample = 8;
constexpr size_t kSoundSpeed = 16;
constexpr size_t kScale = 24;
constexpr size_t kSystemType = 32;
constexpr size_t kSubBottom = 36;
constexpr size_t kNavOffsets = 68;
constexpr size_t kPalette = 108;
constexpr size_t kSourceText = 876;

template <typename T>
T get(std::span<const uint8_t> body, size_t offset) {
    T value;
    std::memcpy(&value, body.data() + offset, sizeof value);
    return value;
}

}  // namespace

TargetDispatch::TargetDispatch(MainSettings& settings, std::string iniPath, TargetDispatchHost& host,
                               std::function<SerialValues()> serialValues)
    : settings_(settings), iniPath_(std::move(iniPath)), host_(host), serialValues_(std::move(serialValues)) {}

TargetDispatch::~TargetDispatch() = default;

int TargetDispatch::step(MessageQueue& queue) {
    int taken = 0;
    if (queue.wait(0) != kQueueOk) return 0;
    while (queue.peek()) {
        SonarMessagePtr message = queue.pop(0);
        ++taken;
        if (message) handle(*message);
    }
    return taken;
}

void TargetDispatch::handle(const SonarMessage& message) {
    if (message.header.marker != kMessageMarker) {
        ++counters_.messagesIgnored;
        return;
    }
    switch (message.header.type) {
        case KeepAliveMessage:
            break;
        case SonarDataMessage:
            onPing(message);
            break;
        case TargetStartMessage:
            onStart(message);
            break;
        case TargetEndMessage:
            onEnd(message);
            break;
        case TargetOpenMessage:
            onOpen(message);
            break;
        default:
            ++counters_.messagesIgnored;  // the survey folder and shutdown messages among them
            break;
    }
}

void TargetDispatch::onStart(const SonarMessage& message) {
    const auto body = message.body();
    if (body.size() < kTargetStartBodySize) {
        ++counters_.messagesIgnored;
        return;
    }
    receivedPings_ = 0;
    incoming_ = std::make_unique<target>(serialValues_ ? serialValues_() : SerialValues{});
    TargetRecord& r = incoming_->record;
    r.announcedPings = static_cast<int32_t>(get<uint32_t>(body, kAnnouncedPings));
    r.markedPing = get<int32_t>(body, kMarkedPing);
    r.centrePing = r.markedPing;
    r.markedSample = get<int32_t>(body, kMarkedSample);
    r.centreSample = r.markedSample;
    // The measurements turn it into metres per sample: a sound speed no sender should give
    // (none, or an absurd one) is replaced by the usual one.
    r.soundSpeed = get<int32_t>(body, kSoundSpeed);
    if (!isUsableSoundSpeed(r.soundSpeed)) r.soundSpeed = kUsualSoundSpeed;
    // Metres per pixel of the sender's waterfall: one that is too small, or no finite number,
    // gives the usual 0.1 m, as no view could show the target at it.
    const double scale = get<double>(body, kScale);
    r.pixelSize = scale > 0.01 && std::isfinite(scale) ? scale * 0.5 : 0.1;
    r.systemType = get<int32_t>(body, kSystemType);
    if (body[kSubBottom] == 1) r.systemType = kSubBottomSystemType;
    std::memcpy(r.navOffsets.data(), body.data() + kNavOffsets, sizeof(float) * kNavOffsetCount);
    std::memcpy(r.palette.data(), body.data() + kPalette, kPaletteSize);
    std::memcpy(r.sourceText.data(), body.data() + kSourceText, kSourceTextSize);
    r.sourceText.back() = '\0';
    host_.targetStarted(*incoming_);
}

void TargetDispatch::onPing(const SonarMessage& message) {
    if (!incoming_ || receivedPings_ < 0) {
        ++counters_.messagesIgnored;
        return;
    }
    // A refused ping still takes its index, so the pings after it keep theirs.
    incoming_->addPing(receivedPings_, message);
    ++receivedPings_;
}

bool TargetDispatch::storeCandidate(target& t) {
    // Told once per cause, so a missing folder does not ask the operator at every target.
    auto reportOnce = [this](const std::string& cause, const std::string& reason) {
        if (!reportedCauses_.insert(cause).second) return;
        platform::MessageBoxService::instance().show(
            "Candidate Not Stored", "The target is shown but its candidate file could not be written:\n" + reason,
            platform::BoxButtons::Ok, platform::BoxIcon::Error);
    };
    if (const std::string folderError = makeFolder(settings_.candidatePath); !folderError.empty()) {
        reportOnce(settings_.candidatePath + "|folder", folderError);
        return false;
    }
    // Candidate files are the targets not saved yet: their numbers start again at 1 after the
    // last number of the type, skipping the files still there.
    auto following = [](int32_t n) { return n < std::numeric_limits<int32_t>::max() ? n + 1 : 1; };
    int skips = 0;
    while (fileExists(candidateFilePath(settings_.candidatePath, settings_.nextCandidate)) &&
           skips++ < kMaxCandidateSkips) {
        settings_.nextCandidate = following(settings_.nextCandidate);
    }
    t.candidateNumber = settings_.nextCandidate;
    t.setPath(candidateFilePath(settings_.candidatePath, settings_.nextCandidate));
    settings_.nextCandidate = following(settings_.nextCandidate);
    settings_.saveCounters(iniPath_);
    if (t.save() == 0) return true;
    reportOnce(settings_.candidatePath + "|" + std::to_string(t.lastErrorNumber()) +
                   (t.lastErrorNumber() == 0 ? t.lastError() : std::string()),
               t.lastError());
    return false;
}

void TargetDispatch::onEnd(const SonarMessage& message) {
    if (!incoming_ || message.body().size() < kTargetEndBodySize) {
        ++counters_.messagesIgnored;
        return;
    }
    const uint32_t announced = get<uint32_t>(message.body(), 0);
    TargetRecord& r = incoming_->record;
    r.state = static_cast<uint32_t>(receivedPings_) == announced ? StateReceivedComplete : StateReceivedIncomplete;
    r.pingCount = std::min(receivedPings_, kMaxTargetPings);
    if (r.pixelSize <= 0) r.pixelSize = 0.1;
    const bool stored = storeCandidate(*incoming_);
    ++counters_.targetsReceived;
    if (stored) {
        ++counters_.candidatesStored;
    } else {
        ++counters_.candidateFailures;
    }
    receivedPings_ = -1;
    host_.targetArrived(std::move(incoming_), stored);
}

void TargetDispatch::onOpen(const SonarMessage& message) {
    const auto path = targetOpenPath(message);
    if (!path || !isOpenableTargetFile(*path, settings_)) {
        ++counters_.opensRefused;
        return;
    }
    auto opened = std::make_unique<target>();
    opened->setPath(*path);
    if (opened->load() != 0) {
        ++counters_.opensRefused;
        return;
    }
    opened->candidateNumber = candidateNumberOf(*path);
    host_.targetOpened(std::move(opened));
}

}  // namespace qv::glimmark
