/*
 * Judges whether the configured system type suits the sonar that is reporting, and acts on the
 * answer. judgeSystemType works from a fixed table and has no side effects; verifySystemType turns
 * its verdict into message boxes, and an error or a completed switch ends by setting
 * closeRequest[1]. storeSystemInfo is a separate path: it files the message in the live or
 * playback slot of the store and passes side-scan ping flags to the transmit state, if one is
 * attached.
 */
#include "display/sysinfo/SystemTypeCheck.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeFile.h"
#include "core/app/SystemTypeTable.h"
#include "core/sonar/TransmitState.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;
using platform::MessageBoxService;

// One row of the check: the sonar types it covers and what happens when the model does not
// take the sonar as it is (the models' own column of the system-type table says which do).
struct Row {
    // An initializer_list only refers to its array, which lives as long as the static row it
    // initialises. A Row copied from a temporary would be left pointing at a dead array.
    std::initializer_list<uint32_t> sonarTypes;
    SystemTypeVerdict otherwise;
};

constexpr SystemTypeVerdict switchTo(int t) { return {SystemTypeVerdict::Switch, t, {}}; }
// The verdict keeps a view of the text, so the text must outlive it; string literals do.
constexpr SystemTypeVerdict errorOf(std::string_view text) { return {SystemTypeVerdict::Error, -1, text}; }

// The left numbers are sonar types and those in switchTo are system types, two separate
// numberings: sonar type 20 leads to system type 31, while sonar type 31 leads to system type 5.
// Each sonar type stands in one row only; a second entry would never be reached, because the first
// match decides.
const Row kRows[] = {
    {{1, 2, 16}, {SystemTypeVerdict::Notice, -1, {}}},
    {{3, 4}, switchTo(1)},
    {{5, 9}, errorOf("Quorvane KARV or Quorvane Sub-Bottom Needed")},
    {{6, 10}, errorOf("Sonar Type No Longer Supported")},
    {{7, 8, 12, 31}, switchTo(5)},
    {{11, 17, 30}, switchTo(13)},
    {{13, 15, 22}, errorOf("Unsupported Sonar Type")},
    {{14}, errorOf("Quorvane KARV, Quorvane Jovrel, or Quorvane Sub-Bottom Needed")},
    {{18}, switchTo(26)},
    {{19}, switchTo(20)},
    {{20}, switchTo(31)},
    {{21}, switchTo(22)},
    {{23}, switchTo(27)},
    {{24}, switchTo(30)},
    {{25}, switchTo(28)},
    {{26}, switchTo(32)},
    {{27}, switchTo(33)},
    {{32}, switchTo(37)},
    {{33}, switchTo(38)},
    {{34}, switchTo(39)},
    {{35}, switchTo(40)},
    {{36}, switchTo(43)},
    {{37}, switchTo(44)},
    {{38}, switchTo(41)},
    {{39}, switchTo(42)},
    {{42}, switchTo(75)},
    {{43}, switchTo(47)},
    {{45}, switchTo(41)},
    {{46}, switchTo(42)},
    {{47}, switchTo(72)},
    {{48}, switchTo(73)},
    {{49}, switchTo(74)},
    {{50}, switchTo(67)},
    {{51}, switchTo(66)},
    {{52}, switchTo(68)},
};

template <typename T>
bool contains(std::initializer_list<T> list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isPlaybackSource(int32_t source) {
    return source == MessageSourcePlayback || source == MessageSourceBathyEnginePlayback;
}

}  // namespace

SystemTypeVerdict judgeSystemType(uint32_t sonarType, SystemType systemType) {
    const SonarTraits& model = systemTypeTraits(systemType);
    for (const Row& row : kRows) {
        // A sonar type found in no row, such as 40, ends as Unknown without the model being asked,
        // so a new type needs a row even if a model accepts it.
        if (!contains(row.sonarTypes, sonarType)) continue;
        if (model.acceptsSonarType(sonarType)) return {};
        const int twin = model.frequencyTwin;
        // A negative twin means there is none. A twin that accepts the sonar goes before the row's
        // own answer: for sonar type 3 a fitting twin gives Swap, otherwise the row gives Switch
        // to 1.
        if (twin >= 0 && systemTypeTraits(systemTypeFromNumber(twin)).acceptsSonarType(sonarType))
            return {SystemTypeVerdict::Swap, twin, {}};
        return row.otherwise;
    }
    return {SystemTypeVerdict::Unknown, -1, {}};
}

SystemTypeCheck::SystemTypeCheck(COkarn2App& app, SystemInfoStore& store, FileSource systemTypeFile)
    : app_(app), store_(store), systemTypeFile_(std::move(systemTypeFile)) {}

void SystemTypeCheck::storeSystemInfo(const SonarMessage& message, int32_t source) {
    // This is stricter than the store's own check: all announced records must be present, which
    // the record loop below depends on.
    if (!isValidSystemInfo(message)) return;
    SystemInfoCopy incoming({message.wireBytes().begin(), message.wireBytes().end()});
    const uint32_t sonarType = incoming.sonarType();
    // The comparison has to come before the store, since afterwards current() may already be the
    // new message. The stand-by copies report type 0, so the first sonar with another type also
    // resets the flag.
    if (SystemInfoSnapshot now = store_.current(); now && now->sonarType() != sonarType)
        app_.dataArrived.store(0);  // a different sonar: check the next live message again

    // A played-back description is the recorded sonar's, not the live one's: it must neither
    // replace the live copy nor send serial-port settings to the sonar that is connected.
    if (isPlaybackSource(source))
        store_.storePlayback(message);
    else
        store_.storeLive(message);

    if (sonarType == 0) {
        setPingFlags(0);
        return;
    }
    // Side-scan ping flags from the records of subsystems 20, 21 and 22 (a later record of
    // the same number wins).
    std::optional<bool> enabled[3];
    for (uint32_t i = 0; i < incoming.subsystemCount(); ++i) {
        auto record = incoming.subsystemRecord(i);
        int32_t words[2];
        std::memcpy(words, record.data(), sizeof words);
        // Subsystems 20, 21 and 22 map to indexes 0, 1 and 2, so isSideScanSubsystem must accept
        // nothing outside those three or the array is overrun.
        if (isSideScanSubsystem(words[0]))
            enabled[words[0] - SubsystemSideScan0] = words[1] != 0;
    }
    // Without a record for subsystem 20 the earlier flags stay as they were, whereas sonar type 0
    // above clears them.
    if (!enabled[0]) return;
    // With no record for subsystem 21 the result is 1, whatever the enabled word of 20 says, and
    // 22 is not looked at. With both, the flags add up: 20 on, 21 off and 22 on give 1 + 0 + 4 =
    // 5.
    uint32_t flags = 1;
    if (enabled[1]) {
        flags = (*enabled[0] ? 1u : 0u) + (*enabled[1] ? 2u : 0u);
        if (enabled[2] && *enabled[2]) flags += 4;
    }
    setPingFlags(flags);
}

void SystemTypeCheck::setPingFlags(uint32_t flags) {
    // The pointer is loaded once, so the test and the call see the same value even if it is
    // detached in between.
    if (TransmitState* transmit = transmit_.load()) transmit->setPingFlags(flags);
}

void SystemTypeCheck::verifySystemType(const SonarMessage& message) {
    if (!isValidSystemInfo(message)) return;
    SystemInfoCopy incoming({message.wireBytes().begin(), message.wireBytes().end()});
    SystemTypeVerdict v = judgeSystemType(incoming.sonarType(), app_.systemType.load());
    auto& boxes = MessageBoxService::instance();
    const std::string caption(kSystemConfigErrorCaption);
    switch (v.action) {
    case SystemTypeVerdict::Accept:
        break;
    case SystemTypeVerdict::Switch:
        offerSwitch(kSwitchChoiceText, v.switchTo);
        break;
    case SystemTypeVerdict::Swap:
        offerSwitch(kSwapChoiceText, v.switchTo);
        break;
    // Notice and Unknown only inform, and the program keeps running; Error also asks it to close.
    case SystemTypeVerdict::Notice:
        boxes.show(caption, std::string(kNoticeText), BoxButtons::Ok, BoxIcon::Error);
        break;
    case SystemTypeVerdict::Error:
        error(v.errorText);
        break;
    case SystemTypeVerdict::Unknown:
        boxes.show(caption, std::string(kUnknownSonarText), BoxButtons::Ok, BoxIcon::Error);
        break;
    }
}

void SystemTypeCheck::error(std::string_view text) {
    MessageBoxService::instance().show(std::string(kSystemConfigErrorCaption), std::string(text),
                                       BoxButtons::Ok, BoxIcon::Error);
    app_.closeRequest[1].store(1);
}

void SystemTypeCheck::offerSwitch(std::string_view text, int newType) {
    auto& boxes = MessageBoxService::instance();
    BoxResult answer = boxes.show(std::string(kSystemConfigErrorCaption), std::string(text),
                                  BoxButtons::OkCancel, BoxIcon::Error);
    if (answer != BoxResult::Ok) return;  // "Continue - Not Recommended"
    // The path is asked for only after the operator agrees, so it is the one valid at that moment.
    const std::string file = systemTypeFile_();
    if (!rewriteSystemTypeFile(file, newType)) {
        // The operator asked for the switch: say that it did not happen rather than nothing.
        boxes.show(std::string(kSystemConfigErrorCaption),
                   std::string(kSystemTypeFileErrorText) + file, BoxButtons::Ok,
                   BoxIcon::Error);
        // No close request is made here, so the program runs on with its present system type.
        return;
    }
    boxes.show(std::string(kSystemConfigChangedCaption), std::string(kRestartText), BoxButtons::Ok,
               BoxIcon::Error);
    // The running system type is left alone: the rewritten file takes effect at the next start,
    // hence the request to close.
    app_.closeRequest[1].store(1);
}

}  // namespace qv
