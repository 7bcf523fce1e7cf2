#pragma once
// What display processing does with every SystemInfoMessage: store it (live or played back),
// derive the sonar's side-scan ping flags, and once per live connection check the
// sonar's reported type against the configured system type. On a mismatch it offers to switch
// the system type by rewriting "systemType.ncf", shows a notice, or reports that this
// configuration does not support the sonar. Boxes go through the message-box service; an OK
// answer of a choice box means "Switch System Types", Cancel "Continue - Not Recommended".
//
// Runs on the sonarInputBus worker; the choice boxes block it until the operator answers.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/app/SystemType.h"

namespace qv {

class COkarn2App;
class SonarMessage;
class SystemInfoStore;
class TransmitState;

inline constexpr std::string_view kSystemConfigErrorCaption = "System Configuration Error";
inline constexpr std::string_view kSystemConfigChangedCaption = "System Configuration Changed";
inline constexpr std::string_view kSwitchChoiceText =
    "Quorvane has detected a system configuration error.\nThe sonar system type does not match "
    "the Quorvane system type.\nQuorvane has identified an available system type compatible with "
    "the connected sonar.\n\nWould you like Quorvane to switch System Types?";
inline constexpr std::string_view kNoticeText =
    "Quorvane has detected a system configuration error.\nThe sonar system type does not match "
    "the Quorvane system type.\nMultiple system types may be compatible with the connected "
    "sonar.\n\nPlease Contact Pelworth Customer Service for Assistance.";
inline constexpr std::string_view kSwapChoiceText =
    "Quorvane has detected a system configuration error.\nThe sonar system type does not match "
    "the Quorvane system type.\nYour system will not operate correctly without changing either "
    "the sonar configuration or the Quorvane system type.\n"
    "Quorvane has identified an available system type compatible with the connected sonar.\n\n"
    "Would you like Quorvane to switch System Types?";
inline constexpr std::string_view kRestartText = "Please restart Quorvane";
inline constexpr std::string_view kUnknownSonarText = "Unknown Sonar Type";
// Shown, followed by the file's path, when the switch was asked for but the file could not be
// rewritten.
inline constexpr std::string_view kSystemTypeFileErrorText =
    "The system type could not be changed: unable to rewrite ";

// What the check does for a reported sonar type under a configured system type.
struct SystemTypeVerdict {
    enum Action { Accept, Switch, Swap, Notice, Error, Unknown };
    Action action = Accept;
    int switchTo = -1;           // Switch and Swap
    std::string_view errorText;  // Error
};
SystemTypeVerdict judgeSystemType(uint32_t sonarType, SystemType systemType);

class SystemTypeCheck {
public:
    // systemTypeFile: the Windows path start-up reads the system type from (base folder +
    // "\systemType.ncf"), asked when the file is to be rewritten.
    using FileSource = std::function<std::string()>;
    SystemTypeCheck(COkarn2App& app, SystemInfoStore& store, FileSource systemTypeFile);
    SystemTypeCheck(COkarn2App& app, SystemInfoStore& store, std::string systemTypeFile)
        : SystemTypeCheck(app, store, FileSource([file = std::move(systemTypeFile)] { return file; })) {}

    // Where the side-scan ping flags derived from each description go: the sonar facade's
    // transmit state. The facade is made after this check, so the program plugs it in
    // afterwards, before the buses run, and takes it off before the facade goes; none: the
    // flags go nowhere.
    void attachTransmitState(TransmitState* transmit) { transmit_.store(transmit); }

    // Every SystemInfoMessage of the sonar data, playback or engine sources. Live messages
    // replace the live copy; played-back ones (sources 5 and 8) only the playback copy.
    void storeSystemInfo(const SonarMessage& message, int32_t source);
    // Once per live connection (the caller checks dataArrived).
    void verifySystemType(const SonarMessage& message);

private:
    void offerSwitch(std::string_view text, int newType);
    void error(std::string_view text);

    void setPingFlags(uint32_t flags);

    COkarn2App& app_;
    SystemInfoStore& store_;
    FileSource systemTypeFile_;
    std::atomic<TransmitState*> transmit_{nullptr};
};

}  // namespace qv
