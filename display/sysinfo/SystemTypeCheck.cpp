#include "display/sysinfo/SystemTypeCheck.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeFile.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;
using platform::MessageBoxService;

// One row of the check: the sonar types it covers, the system types that take them as they
// are, and what happens otherwise.
struct Row {
    std::initializer_list<uint32_t> sonarTypes;
    std::initializer_list<int> accepted;
    SystemTypeVerdict otherwise;
};

constexpr SystemTypeVerdict switchTo(int t) { return {SystemTypeVerdict::Switch, t, {}}; }
constexpr SystemTypeVerdict errorOf(std::string_view text) { return {SystemTypeVerdict::Error, -1, text}; }

const Row kRows[] = {
    {{1, 2, 16}, {4, 12, 14, 15, 18, 29, 49, 54, 64}, {SystemTypeVerdict::Notice, -1, {}}},
    {{3, 4}, {1, 29}, switchTo(1)},
    {{5, 9}, {5, 29, 48, 54, 64, 65}, errorOf("Quorvane KARV or Quorvane Sub-Bottom Needed")},
    {{6, 10}, {}, errorOf("Sonar Type No Longer Supported")},
    {{7, 8, 12, 31}, {5, 29, 48, 54, 64, 65}, switchTo(5)},
    {{11, 17, 30}, {13, 29}, switchTo(13)},
    {{13, 15, 22}, {}, errorOf("Unsupported Sonar Type")},
    {{14}, {5, 29, 48, 54, 65}, errorOf("Quorvane KARV, Quorvane Jovrel, or Quorvane Sub-Bottom Needed")},
    {{18}, {26, 29}, switchTo(26)},
    {{19}, {20, 29, 54}, switchTo(20)},
    {{20}, {29, 31, 54}, switchTo(31)},
    {{21}, {22, 29, 49, 64}, switchTo(22)},
    {{23}, {27}, switchTo(27)},
    {{24}, {30, 54}, switchTo(30)},
    {{25}, {28, 29, 54, 62}, switchTo(28)},
    {{26}, {29, 32, 54}, switchTo(32)},
    {{27}, {33, 54}, switchTo(33)},
    {{32}, {37, 54}, switchTo(37)},
    {{33}, {38, 54}, switchTo(38)},
    {{34}, {39, 49, 54, 64}, switchTo(39)},
    {{35}, {40, 49, 54, 64}, switchTo(40)},
    {{36}, {43, 49, 50, 52, 54, 64, 68}, switchTo(43)},
    {{37}, {44, 49, 51, 53, 55, 64, 68}, switchTo(44)},
    {{38}, {41, 45, 54}, switchTo(41)},  // system type 46: swap to 45
    {{39}, {42, 46, 55}, switchTo(42)},  // system type 45: swap to 46
    {{42}, {75}, switchTo(75)},
    {{43}, {29, 47, 49, 64}, switchTo(47)},
    {{45}, {41, 54}, switchTo(41)},
    {{46}, {42, 55}, switchTo(42)},
    {{47}, {54, 57, 69, 72}, switchTo(72)},
    {{48}, {55, 58, 70, 73}, switchTo(73)},
    {{49}, {56, 59, 71, 74}, switchTo(74)},
    {{50}, {67}, switchTo(67)},
    {{51}, {66}, switchTo(66)},
    {{52}, {68}, switchTo(68)},
};

template <typename T>
bool contains(std::initializer_list<T> list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isPlaybackSource(int32_t source) {
    return source == MessageSourcePlayback || source == MessageSourceBathyEnginePlayback;
}

}  // namespace

SystemTypeVerdict judgeSystemType(uint32_t sonarType, int systemType) {
    for (const Row& row : kRows) {
        if (!contains(row.sonarTypes, sonarType)) continue;
        if (contains(row.accepted, systemType)) return {};
        if (sonarType == 38 && systemType == 46) return {SystemTypeVerdict::Swap, 45, {}};
        if (sonarType == 39 && systemType == 45) return {SystemTypeVerdict::Swap, 46, {}};
        return row.otherwise;
    }
    return {SystemTypeVerdict::Unknown, -1, {}};
}

SystemTypeCheck::SystemTypeCheck(COkarn2App& app, SystemInfoStore& store, FileSource systemTypeFile)
    : app_(app), store_(store), systemTypeFile_(std::move(systemTypeFile)) {}

void SystemTypeCheck::storeSystemInfo(const SonarMessage& message, int32_t source) {
    if (!isValidSystemInfo(message)) return;
    SystemInfoCopy incoming({message.wireBytes().begin(), message.wireBytes().end()});
    const uint32_t sonarType = incoming.sonarType();
    if (SystemInfoSnapshot now = store_.current(); now && now->sonarType() != sonarType)
        app_.dataArrived.store(0);  // a different sonar: check the next live message again

    // A played-back description is the recorded sonar's, not the live one's: it must neither
    // replace the live copy nor send serial-port settings to the sonar that is connected.
    if (isPlaybackSource(source))
        store_.storePlayback(message);
    else
        store_.storeLive(message);

    if (sonarType == 0) {
        app_.pingFlags.store(0);
        return;
    }
    // Side-scan ping flags from the records of subsystems 20, 21 and 22 (a later record of
    // the same number wins).
    std::optional<bool> enabled[3];
    for (uint32_t i = 0; i < incoming.subsystemCount(); ++i) {
        auto record = incoming.subsystemRecord(i);
        int32_t words[2];
        std::memcpy(words, record.data(), sizeof words);
        if (words[0] >= SubsystemSideScan0 && words[0] <= SubsystemSideScan2)
            enabled[words[0] - SubsystemSideScan0] = words[1] != 0;
    }
    if (!enabled[0]) return;
    uint32_t flags = 1;
    if (enabled[1]) {
        flags = (*enabled[0] ? 1u : 0u) + (*enabled[1] ? 2u : 0u);
        if (enabled[2] && *enabled[2]) flags += 4;
    }
    app_.pingFlags.store(flags);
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
    const std::string file = systemTypeFile_();
    if (!rewriteSystemTypeFile(file, newType)) {
        // The operator asked for the switch: say that it did not happen rather than nothing.
        boxes.show(std::string(kSystemConfigErrorCaption),
                   std::string(kSystemTypeFileErrorText) + file, BoxButtons::Ok,
                   BoxIcon::Error);
        return;
    }
    boxes.show(std::string(kSystemConfigChangedCaption), std::string(kRestartText), BoxButtons::Ok,
               BoxIcon::Error);
    app_.closeRequest[1].store(1);
}

}  // namespace qv
