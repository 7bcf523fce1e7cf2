#include "core/netmgr/NetworkManager.h"

#include <cstring>
#include <utility>

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/NetworkIO.h"
#include "core/net/SocketManager.h"
#include "core/net/SonarLinkSettings.h"
#include "core/net/SonarLinkTime.h"

namespace qv {

NetworkManager::NetworkManager(const COkarn2App& app, ProgramClock& clock, TimeSync& sync)
    : app_(app), linkTime_(clock, sync) {
    commandBus_.setPreprocessor(&preprocessor_);
    sonarInputBus_.setPreprocessor(&preprocessor_);
    displayBus_.setPreprocessor(&preprocessor_.forwardedCopies());
}

NetworkManager::~NetworkManager() {
    destroySonarLinks();
    sockets_.stop();
    // In the order the data flows: a bus's worker hands on to the next bus up to its end, so
    // it must have ended before that bus goes (the members go in the reverse order).
    sonarInputBus_.stop();
    displayBus_.stop();
    commandBus_.stop();
}

int NetworkManager::postSonarCommand(std::span<const uint8_t> body, int type, uint8_t channel,
                                     uint8_t commandType, uint8_t subsystem, int32_t source) {
    SonarMessagePtr message;
    if (type > 0) {
        if (body.size() + kMessageHeaderSize > kMaxSonarLinkMessageSize) return kPostRefused;
        message = allocateMessage(static_cast<uint32_t>(body.size()));
        if (!message) return kPostNoMemory;
        message->header.type = static_cast<uint16_t>(type);
        message->header.channel = channel;
        message->header.commandType = commandType;
        message->header.subsystem = subsystem;
        message->header.session = SessionSonarCommand;
        if (!body.empty()) std::memcpy(message->body().data(), body.data(), body.size());
    } else {
        // A whole message: its header must describe exactly the bytes given, or the sonar
        // link would frame the stream wrongly from here on.
        if (body.size() < kMessageHeaderSize || body.size() > kMaxSonarLinkMessageSize) return kPostRefused;
        SonarMessageHeader header;
        std::memcpy(&header, body.data(), kMessageHeaderSize);
        if (header.bodySize != body.size() - kMessageHeaderSize) return kPostRefused;
        message = makeMessage(header, body.subspan(kMessageHeaderSize));
        if (!message) return kPostNoMemory;
    }
    // A refused message is still ours and is freed here on return.
    return commandBus_.postMessage(std::move(message), source, 0);
}

int NetworkManager::postSerialToSonar(uint16_t type, uint8_t port, std::span<const uint8_t> body) {
    if (type != SerialDataMessage && type != SerialBreakMessage) return kPostRefused;
    return postSonarCommand(body, type, port, CommandSet, SubsystemSonarSerial, MessageSourceLocal);
}

int NetworkManager::postBathyParametersToSonar(std::span<const uint8_t> body) {
    return postSonarCommand(body, BathyProcessingStateMessage, 0, CommandSet, 0, MessageSourceLocal);
}

void NetworkManager::loadSettingsOnly() {
    NetworkSettings loaded;
    {
        std::lock_guard lock(settingsMutex_);
        loaded = settings_;  // the sonar connections of a type without them stay as they were
    }
    loaded.load(app_.profile(), app_.systemType);
    {
        std::lock_guard lock(settingsMutex_);
        settings_ = std::move(loaded);
    }
    settingsLoaded_.store(true);
    settingsVersion_.fetch_add(1);
}

void NetworkManager::loadSettings() {
    loadSettingsOnly();
    if (linksCreated_) createSonarLinks();
}

void NetworkManager::saveSettings() {
    if (!settingsLoaded_.load()) return;
    getSettings().save(app_.profile());
}

NetworkSettings NetworkManager::getSettings() const {
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void NetworkManager::setSettings(const NetworkSettings& settings) {
    {
        std::lock_guard lock(settingsMutex_);
        settings_ = settings;
    }
    // Given settings count as loaded: the first link creation must not replace them with
    // what the file says.
    settingsLoaded_.store(true);
    settingsVersion_.fetch_add(1);
    createSonarLinks();
}

void NetworkManager::destroySonarLinks() {
    std::array<std::unique_ptr<net::NetworkIO>, 2> old;
    {
        std::lock_guard lock(linksMutex_);
        old = std::move(sonarLinks_);
    }
    old[0].reset();
    old[1].reset();
}

bool NetworkManager::createSonarLinks() {
    if (!linksCreated_) {
        linksCreated_ = true;
        if (!settingsLoaded_.load()) loadSettingsOnly();
        const uint32_t queueSize = processorQueueSize();
        // A bus that cannot start would leave the program running deaf: no ping received,
        // nothing recorded. The caller ends the program instead.
        busesStarted_ = commandBus_.start(queueSize);
        busesStarted_ = sonarInputBus_.start(queueSize) && busesStarted_;
        busesStarted_ = displayBus_.start(queueSize) && busesStarted_;
    }
    destroySonarLinks();

    const NetworkSettings settings = getSettings();
    if (settings.enableNetworkIO == 0) return busesStarted_;

    settings::ProfileSection network(app_.profile(), net::SonarLinkSettings::kSection);
    const net::SonarLinkSettings linkSettings = net::SonarLinkSettings::load(network);

    auto command = std::make_unique<net::NetworkIO>(sockets_, linkTime_, linkStates_[0]);
    command->configure(&commandBus_, MessageSourceSonarCommand, settings.sonarCommand, linkSettings);
    command->setTimeSync(settings.enableTimeSync != 0);
    command->setLinkDownHook([this] { linkWentDown(0); });
    command->open(&commandBus_);

    auto data = std::make_unique<net::NetworkIO>(sockets_, linkTime_, linkStates_[1]);
    net::ConnectionSettings sonarData = settings.sonarData;
    sonarData.recvSize = NetworkSettings::receiveBufferOfSonarData(sonarData.recvSize);
    data->configure(&sonarInputBus_, MessageSourceSonarData, sonarData, linkSettings);
    data->setLinkDownHook([this] { linkWentDown(1); });
    data->open(nullptr);

    {
        std::lock_guard lock(linksMutex_);
        sonarLinks_[0] = std::move(command);
        sonarLinks_[1] = std::move(data);
    }
    linkGenerations_.fetch_add(1);
    return busesStarted_;
}

uint32_t NetworkManager::processorQueueSize() const {
    // A queue of billions of messages cannot be had (and a tiny one drops what a ping brings):
    // the row of the table of numeric keys gives the default instead, and the operator is told.
    settings::ProfileSection messages(app_.profile(), kProcessorQueueSection);
    return static_cast<uint32_t>(
        messages.readInt(kProcessorQueueKey, static_cast<int32_t>(kDefaultProcessorQueueSize)));
}

void NetworkManager::setLinkDownHook(std::function<void(int link)> hook) {
    std::unique_lock lock(hookMutex_);
    linkDownHook_ = std::move(hook);
    hookIdle_.wait(lock, [this] { return hookCalls_ == 0; });
}

void NetworkManager::linkWentDown(int link) {
    std::function<void(int)> hook;
    {
        std::lock_guard lock(hookMutex_);
        if (!linkDownHook_) return;
        hook = linkDownHook_;
        ++hookCalls_;
    }
    // Called without the lock: the hook takes locks of its own.
    hook(link);
    hook = nullptr;
    {
        std::lock_guard lock(hookMutex_);
        --hookCalls_;
    }
    hookIdle_.notify_all();
}

bool NetworkManager::hasSonarLink(int index) const {
    std::lock_guard lock(linksMutex_);
    return index >= 0 && index < 2 && sonarLinks_[static_cast<size_t>(index)] != nullptr;
}

LinkStatus NetworkManager::getLinkStatus() const {
    LinkStatus status;
    {
        std::lock_guard lock(linksMutex_);
        for (size_t i = 0; i < sonarLinks_.size(); ++i) {
            const net::LinkStateBlock* block = sonarLinks_[i] ? sonarLinks_[i]->stateBlock() : nullptr;
            if (!block) continue;
            status.links[i] = {block->transitions.load(), block->messagesReceived.load(), block->messagesSent.load(),
                               block->timeSyncWord.load()};
        }
    }
    status.pingResult = pingResult_.load();
    return status;
}

}  // namespace qv
