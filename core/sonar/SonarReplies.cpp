// The sonar controller's reply handling: what the sonar reports on the command link is
// stored into the controller state, some of it handed on to the sonarInputBus, and a few
// replies start follow-up commands. Runs on the commandBus worker.

#include <cstring>
#include <new>

#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/sonar/SonarController.h"

namespace qv {

namespace {

constexpr size_t kIdentityMinChars = 9;
constexpr size_t kIdentityMaxChars = 79;

bool readWord(const SonarMessage& m, int32_t& value) {
    if (m.bodySize() < 4) return false;
    std::memcpy(&value, m.body().data(), 4);
    return true;
}

}  // namespace

std::array<bool, kSonarSlotCount> SonarController::matchingSlots(uint8_t subsystem) const {
    std::array<bool, kSonarSlotCount> match{};
    std::lock_guard lock(recordMutex_);
    for (int s = 0; s < kSonarSlotCount; ++s)
        match[s] = inUse_[s] && current_[s].SubSystem == subsystem;
    return match;
}

template <typename Store>
void SonarController::storeForMatchingSlots(const SonarMessage& m, Store store) {
    const auto match = matchingSlots(m.header.subsystem);
    bool any = false;
    for (int s = 0; s < kSonarSlotCount; ++s) {
        if (!match[s]) continue;
        store(s);
        any = true;
    }
    if (any) bumpReplyState();
}

void SonarController::repostOnSonarInputBus(SonarMessagePtr copy) {
    // A copy that cannot be made or that the bus refuses is dropped; the unique pointer
    // frees it.
    if (!copy || !sonarInputBus_) return;
    (void)sonarInputBus_->postMessage(std::move(copy), MessageSourceSonarCommand);
}

void SonarController::process(const SonarMessage* message, int32_t source, int32_t extra) {
    if (!message || source != MessageSourceSonarCommand) return;
    const SonarMessage& m = *message;
    if (m.header.commandType != CommandReply) return;
    replies_.fetch_add(1);

    int32_t value = 0;
    switch (m.header.type) {
    case SonarHealthMessage:
        onHealth(m);
        break;
    case SonarDataMessage:
        onDataOnCommandLink();
        break;
    case PulseListMessage:
        onPulseList(m, false);
        break;
    case PulseTableMessage:
        onPulseList(m, true);
        break;
    case PingRateMessage:
        if (readWord(m, value))
            storeForMatchingSlots(m, [&](int s) { reportedPingRate_[s].store(value); });
        break;
    case AdcGainMessage:
        if (m.header.channel < kSonarChannelCount && readWord(m, value))
            storeForMatchingSlots(m, [&](int s) { reportedAdcGain_[s][m.header.channel].store(value); });
        break;
    case AdcRateMessage:
        onAdcRate(m);
        break;
    case SystemInfoMessage: {
        // The records themselves go to the display processing; here they only ask the side-scan
        // slots to choose their pulses again. A slot whose automatic selection is off
        // (negative) stays off.
        std::lock_guard lock(recordMutex_);
        for (int s : {1, 2})
            if (current_[s].PulseReselect >= 0) current_[s].PulseReselect = 1;
        break;
    }
    case ArrayChoicesMessage:
        onArrayChoices(m);
        break;
    case PulseCalibrationMessage:
        onPulseCalibration(m);
        break;
    case ArrayInfoMessage:
        if (m.bodySize() >= kArrayInfoMinReplyBodySize && bathymetry_ &&
            bathymetry_->takeArrayInformation(m)) {
            // The header and the 128-byte array information block, as the bathymetry keeps it.
            repostOnSonarInputBus(
                makeMessage(m.header, m.body().first(kArrayInfoMinReplyBodySize)));
        }
        break;
    case ReconnectRequestMessage:
        lastSeenTransitions_.fetch_sub(1);
        break;
    case ArrayCalibrationMessage:
        if (m.bodySize() >= kArrayCalibrationMinReplyBodySize && bathymetry_ &&
            bathymetry_->takeArrayCalibration(m))
            repostOnSonarInputBus(copyMessage(m));
        break;
    case SonarIdentityMessage:
        onIdentity(m);
        break;
    case HeaveInversionMessage:
        if (readWord(m, value) && (value == 0 || value == 1)) heaveInversion_.store(value);
        break;
    case OnePpsEdgeMessage:
        onOnePpsEdge(m);
        break;
    case SystemTableMessage:
        if (m.bodySize() >= kSystemTableReplyBodySize) {
            {
                std::lock_guard lock(reportMutex_);
                std::memcpy(systemTable_.data(), m.body().data(), systemTable_.size());
            }
            bumpReplyState();
        }
        break;
    default:
        break;
    }
}

void SonarController::onHealth(const SonarMessage& m) {
    if (m.bodySize() < kSonarHealthReplyBodySize) return;
    const auto block = m.body().first(kSonarHealthReplyBodySize);
    {
        std::lock_guard lock(reportMutex_);
        std::memcpy(health_.data(), block.data(), health_.size());
    }
    bumpReplyState();
    // The status code reads the block from the sonarInputBus. The copy carries exactly the
    // 100 bytes it holds, so no reader is told of more body than there is.
    repostOnSonarInputBus(makeMessage(m.header, block));
}

void SonarController::onPulseList(const SonarMessage& m, bool table) {
    if (m.header.session != SessionSonarCommand) return;
    const auto match = matchingSlots(m.header.subsystem);
    bool any = false;
    PulseListSnapshot list;
    for (int s = 0; s < kSonarSlotCount; ++s) {
        if (!match[s]) continue;
        if (!any) {
            // One immutable list shared by every matching slot; readers keep what they hold.
            try {
                list = std::make_shared<const PulseList>(table ? parsePulseTable(m.body())
                                                               : parsePulseList(m.body()));
            } catch (const std::bad_alloc&) {
                list.reset();  // the slot is left without a list; its version still moves
            }
        }
        any = true;
        std::lock_guard lock(reportMutex_);
        (table ? pulseTables_ : parsedPulses_)[s] = list;
        ++pulseListVersion_[s];
    }
    if (any) bumpReplyState();
}

void SonarController::onAdcRate(const SonarMessage& m) {
    int32_t value = 0;
    if (!readWord(m, value)) return;
    const auto match = matchingSlots(m.header.subsystem);
    for (int s = 0; s < kSonarSlotCount; ++s) {
        if (!match[s]) continue;
        const SubsystemConfig cur = getSubsystemConfig(s);
        if (value != reportedAdcRate_[s].load() ||
            (cur.RangeOrRate == 1 && cur.PingRate != rangeAtAdcChange_[s])) {
            rangeAtAdcChange_[s] = cur.PingRate;
            sampleCountRequest_[s].store(1);
        }
        reportedAdcRate_[s].store(value);
        bumpReplyState();
        sendSampleCount(s);
    }
}

void SonarController::onArrayChoices(const SonarMessage& m) {
    const size_t count =
        std::min<size_t>(m.bodySize() / kArrayChoiceEntrySize, kArrayChoiceMaxEntries);
    std::lock_guard lock(reportMutex_);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(arrayChoices_[i].data(), m.body().data() + i * kArrayChoiceEntrySize,
                    kArrayChoiceEntrySize);
    arrayChoiceCount_ = static_cast<int32_t>(count);
    ++arrayChoicesVersion_;
}

void SonarController::onPulseCalibration(const SonarMessage& m) {
    int32_t value = 0;
    const uint8_t channel = m.header.channel;
    if (channel >= kSonarChannelCount || !readWord(m, value)) return;
    const auto match = matchingSlots(m.header.subsystem);
    for (int s = 0; s < kSonarSlotCount; ++s) {
        if (!match[s]) continue;
        changeSubsystemConfig(s, [&](SubsystemConfig& cur) {
            cur.CalibrationValue[channel] = value;
            return true;
        });
    }
}

void SonarController::onIdentity(const SonarMessage& m) {
    if (m.bodySize() < kSonarIdentityReplyBodySize) return;
    const char* text = reinterpret_cast<const char*>(m.body().data());
    const size_t length = strnlen(text, kSonarIdentityReplyBodySize);
    if (length < kIdentityMinChars || length > kIdentityMaxChars) return;
    app_.setModelTitle(std::string(text, length), true);
}

void SonarController::onOnePpsEdge(const SonarMessage& m) {
    int32_t value = 0;
    if (!readWord(m, value)) return;
    const int32_t state = (value >= 0 && value <= 2) ? value : -1;
    onePpsEdge_.store(state);
    if (state != 2) return;
    if (host_.onePpsRisingEdgeFix() || app_.traits().onePpsEdgeFix) setOnePpsEdge(1);
}

void SonarController::onDataOnCommandLink() {
    // The sonar's data port was configured as the command port: the command port is one
    // below. Only recorded here; the caller applies it outside this link's dispatch.
    const int port = host_.sonarCommandPort();
    if (port == portCorrectionMemory_.load() || port < 2 || port > 65535) return;
    portCorrectionMemory_.store(port - 1);
    std::lock_guard lock(portMutex_);
    pendingPorts_ = SonarPortCorrection{port - 1, port};
}

}  // namespace qv
