/*
 * Builds the peer links that the system type asks for, gives each connection its own thread and
 * hands messages to these threads through queues. createProcessors turns the traits into a range
 * of link numbers, startLinks makes all queues of that range before the first thread, and the bus
 * observers are registered after that. The post functions then find a link's queue by its number.
 * All threads share one stop flag and event. deleteProcessors takes down observers, threads and
 * processors in that order, while the queues stay until the object itself is destroyed.
 */
#include "core/topside/TopsideLinks.h"

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/bus/BusObservation.h"
#include "core/netmgr/ConnectionTable.h"
#include "core/settings/GeneralSettings.h"
#include "core/topside/TopsideCommandLink.h"
#include "core/topside/TopsideDataOutput.h"
#include "core/topside/TopsideProcessors.h"
#include "platform/MessageBoxService.h"
#include "platform/NamedThread.h"

namespace qv::topside {

namespace {

// The link's connection; links 2 to 4 share one entry at every second port.
net::ConnectionSettings linkConnection(const net::ConnectionSettings& base, int link) {
    net::ConnectionSettings c = base;
    // Link 2 keeps the base port; with base 5000, link 3 gets 5002 and link 4 gets 5004. Port 0 is
    // left alone, because the step would turn it into the fixed ports 2 and 4.
    if (link >= 2 && c.port != 0) c.port += 2 * (link - 2);
    return c;
}

constexpr int32_t kLargestPort = 65535;

// Links 2 to last share one entry at every second port: a base port whose last link would pass
// 65535 would wrap to another port (65534 + 2 listens on any free port, + 4 on port 2). Such a
// base is refused as a port outside 0..65535 is where the settings are read: the operator is
// told and the entry keeps its default.
void boundSharedPort(net::ConnectionSettings& connection, const char* name, int lastLink, SystemType systemType) {
    // For lastLink 4 this is 65535 - 4 = 65531; a base of 65532 would put link 4 on 65536.
    const int32_t highest = kLargestPort - 2 * (lastLink - 2);
    if (connection.port <= highest) return;
    const ConnectionRow* row = findConnection(name);
    if (!row) return;
    const int32_t fallback = defaultPort(*row, systemType);
    platform::MessageBoxService::instance().show(
        "Network Settings",
        "The port " + std::to_string(connection.port) + " in [" + connectionSection(kNetworkSettingsSection, name) +
            "] leaves no port for topside link " + std::to_string(lastLink) + " (its base port + " +
            std::to_string(2 * (lastLink - 2)) + ") up to " + std::to_string(kLargestPort) + ": it must be at most " +
            std::to_string(highest) + ". Port " + std::to_string(fallback) + " is used instead.",
        platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    connection.port = fallback;
}

// The link numbers to start, both ends included, and whether the situation and NMEA outputs run
// beside them.
struct LinkRange {
    int first;
    int last;
    bool outputs;
};

// None is written as 0 to -1, so a loop over it does nothing. It must still not reach startLinks,
// whose test for first == 0 would start link 0 without a queue; createProcessors keeps it out.
// Embedded has the same range as LinkZero but gets its own request handlers in startCommand.
LinkRange rangeOf(TopsideLinkSet set) {
    switch (set) {
    case TopsideLinkSet::None: return {0, -1, false};
    case TopsideLinkSet::LinkZero: return {0, 0, false};
    case TopsideLinkSet::LinkZeroWithOutputs: return {0, 0, true};
    case TopsideLinkSet::LinksZeroOne: return {0, 1, false};
    case TopsideLinkSet::LinksZeroOneWithOutputs: return {0, 1, true};
    case TopsideLinkSet::Embedded: return {0, 0, false};
    case TopsideLinkSet::ExternalEdition: return {1, 4, false};
    }
    return {0, -1, false};
}

}  // namespace

// Tries the codes of modes 1 to 8 in turn; they differ only in the top byte. For example
// 0x334F5651 is 0x314F5651 + 2 * 0x01000000, which gives mode 3.
int outputModeOfCode(uint32_t code) {
    for (int mode = 1; mode <= 8; ++mode)
        if (peerCode(mode) == code) return mode;
    return 9;
}

TopsideLinks::TopsideLinks(TopsideLinksDeps deps)
    : deps_(std::move(deps)), traits_(&topsideTraits(deps_.app.systemType.load())) {
    // All five links get the address of the same application word, so they share one output mode.
    for (TopsideState& s : links_) s.setOutputModeWord(&deps_.app.topsideOutputMode);
}

// Also covers an owner that never called stop(). After a stop() it is harmless: the pointers are
// already null and joined threads are skipped.
TopsideLinks::~TopsideLinks() { deleteProcessors(); }

bool TopsideLinks::linkExists(int link) const { return dataQueue(link) != nullptr; }

// Null both for a number outside 0 to 4 and for a link that was not created, so the post functions
// can be called with any link number.
MessageQueue* TopsideLinks::dataQueue(int link) const {
    if (link < 0 || link >= kTopsideLinkCount) return nullptr;
    return dataQueues_[static_cast<size_t>(link)].get();
}

MessageQueue* TopsideLinks::controlQueue(int link) const {
    if (link < 0 || link >= kTopsideLinkCount) return nullptr;
    return controlQueues_[static_cast<size_t>(link)].get();
}

// The link must be 0 to 4: unlike the queue lookups, this indexes the array without a check.
uint16_t TopsideLinks::commandPort(int link) const {
    return static_cast<uint16_t>(links_[static_cast<size_t>(link)].commandStats.statusValue.load());
}

uint16_t TopsideLinks::dataPort(int link) const {
    return static_cast<uint16_t>(links_[static_cast<size_t>(link)].dataStats.statusValue.load());
}

int TopsideLinks::threadCount() const { return static_cast<int>(threads_.size()); }

void TopsideLinks::requestStop() {
    // The flag is raised before the event, so a thread woken from pause() already sees it. The
    // event is a manual one and stays set, which makes every later pause() return at once.
    stop_.store(true);
    stopEvent_.set();
}

int TopsideLinks::createProcessors() {
    if (created_) return 0;
    // Set before the work, so a failed start is not tried again: a later call returns 0 and
    // changes nothing.
    created_ = true;
    // Read again because the system type may have changed since the constructor ran.
    traits_ = &topsideTraits(deps_.app.systemType.load());
    const NetworkSettings settings = deps_.settings ? deps_.settings() : NetworkSettings{};
    subBottomInterface_ = settings.subBottomInterface == 1;
    dataProcessor_ = std::make_unique<TopsideDataProcessor>(*this);
    int result = 0;
    if (traits_->links != TopsideLinkSet::None) {
        result = startLinks(settings);
        // Registered only after every queue and thread was made, so a failed start gets no data
        // from the displayBus.
        if (result == 0) dataObservation_ = std::make_unique<BusObservation>(deps_.displayBus, *dataProcessor_);
    }
    // Made even without links or after a failed start. A reply to a link without a queue then just
    // returns -1.
    controlProcessor_ = std::make_unique<TopsideControlProcessor>(*this);
    controlObservation_ = std::make_unique<BusObservation>(deps_.commandBus, *controlProcessor_);
    return result;
}

int TopsideLinks::startLinks(const NetworkSettings& given) {
    const LinkRange range = rangeOf(traits_->links);
    // A copy, because the port check below may change entries.
    NetworkSettings settings = given;
    if (range.last > 2) {
        boundSharedPort(settings.karvTopsideCommand, "KARVTopsideCommand", range.last, deps_.app.systemType.load());
        boundSharedPort(settings.karvTopsideData, "KARVTopsideData", range.last, deps_.app.systemType.load());
    }
    // All queues are made before the first thread, since the connection objects keep plain
    // pointers to them.
    for (int link = range.first; link <= range.last; ++link) {
        dataQueues_[static_cast<size_t>(link)] = MessageQueue::create(kDataQueueSize);
        controlQueues_[static_cast<size_t>(link)] = MessageQueue::create(kControlQueueSize);
        if (!dataQueues_[static_cast<size_t>(link)] || !controlQueues_[static_cast<size_t>(link)]) {
            requestStop();
            return -1;
        }
    }
    if (range.outputs) {
        situationQueue_ = MessageQueue::create(kOutputQueueSize);
        nmeaQueue_ = TextQueue::create(kOutputQueueSize);
        if (!situationQueue_ || !nmeaQueue_) {
            requestStop();
            return -1;
        }
    }

    const GeneralSettings& general = deps_.general;
    TopsideRequestDispatch& topsideRequests = deps_.topsideRequests ? *deps_.topsideRequests : refuse_;
    // The thread refers to the runner itself, not a copy. The runner is held by unique_ptr, so its
    // address stays the same when the vector grows, and it must live until the thread is joined.
    // If a thread cannot be made, those already running are told to stop; deleteProcessors joins
    // them.
    auto start = [&](std::string name, auto& runner) {
        try {
            threads_.push_back(platform::startNamedThread(std::move(name), [&runner] { runner.run(); }));
            return true;
        } catch (const std::system_error&) {
            requestStop();
            return false;
        }
    };
    auto startData = [&](int link) {
        DataOutputConfig config;
        if (link == 0) {
            config = {settings.topsideData, 100, 50, -1607};
        } else if (link == 1) {
            config = {settings.sbTopsideData, 100, 100, -1613};
        } else {
            config = {linkConnection(settings.karvTopsideData, link), 50, 50, -1614};
        }
        config.who = "quorvane: topside link " + std::to_string(link);
        config.what = "data port";
        dataOutputs_.push_back(std::make_unique<TopsideDataOutput>(*this, links_[static_cast<size_t>(link)],
                                                                   dataQueue(link), nullptr, config));
        return start("TopsideData" + std::to_string(link), *dataOutputs_.back());
    };
    auto startCommand = [&](int link) {
        CommandLinkKind kind = CommandLinkKind::Topside;
        TopsideRequestDispatch* dispatch = &topsideRequests;
        net::ConnectionSettings connection = linkConnection(settings.karvTopsideCommand, link);
        // The test for link >= 2 comes first because it guards the index: link 2 reads entry 0,
        // link 4 entry 2, and links 0 and 1 set their own value below.
        bool external = link >= 2 && general.KARVExternalTopside[static_cast<size_t>(link - 2)].load() == 1;
        if (link == 0) {
            connection = settings.topsideCommand;
            // A playback-only system treats the peer of link 0 as external whatever the setting
            // says.
            external = deps_.app.traits().playbackOnly || general.ExternalTopside.load() == 1;
            if (traits_->links == TopsideLinkSet::Embedded) {
                kind = CommandLinkKind::Embedded;
                dispatch = deps_.embeddedRequests ? deps_.embeddedRequests : &refuse_;
            }
        } else if (link == 1) {
            connection = settings.sbTopsideCommand;
            external = general.SBExternalTopside.load() == 1;
            if (settings.subBottomInterface != 0) {
                kind = CommandLinkKind::SubBottomInterface;
                dispatch = deps_.subBottomRequests ? deps_.subBottomRequests : &refuse_;
            }
        }
        commandLinks_.push_back(std::make_unique<TopsideCommandLink>(*this, link, kind, *dispatch, controlQueue(link),
                                                                     connection, external));
        return start("TopsideCommand" + std::to_string(link), *commandLinks_.back());
    };

    if (range.outputs) {
        dataOutputs_.push_back(std::make_unique<TopsideDataOutput>(
            *this, situation_, situationQueue_.get(), nullptr,
            DataOutputConfig{settings.situationData, 100, 100, -1611, "quorvane: topside situation output", "port"}));
        if (!start("SituationData", *dataOutputs_.back())) return -1;
        // This output reads the text queue and has no message queue; the situation output above is
        // the reverse.
        dataOutputs_.push_back(std::make_unique<TopsideDataOutput>(
            *this, nmea_, nullptr, nmeaQueue_.get(),
            DataOutputConfig{settings.nmeaData, 100, 100, -1612, "quorvane: topside NMEA output", "port"}));
        if (!start("NMEAData", *dataOutputs_.back())) return -1;
    }
    if (range.first == 0 && (!startData(0) || !startCommand(0))) return -1;
    // True for the ranges 0 to 1 and 1 to 4. The first failure skips the remaining starts.
    if (range.first <= 1 && range.last >= 1 && (!startCommand(1) || !startData(1))) return -1;
    for (int link = 2; link <= range.last; ++link)
        if (!startData(link) || !startCommand(link)) return -1;
    return 0;
}

void TopsideLinks::joinThreads() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

// May be called more than once. The processors go last, because the observations refer to them and
// the threads may still be running until the join.
void TopsideLinks::deleteProcessors() {
    // The producers go first: nothing is queued once the threads end.
    dataObservation_.reset();
    controlObservation_.reset();
    requestStop();
    joinThreads();
    dataProcessor_.reset();
    controlProcessor_.reset();
    // One owner frees every queue, and what it still holds, after every thread ended.
}

int TopsideLinks::postTopsideControl(int link, SonarMessagePtr message) {
    MessageQueue* q = controlQueue(link);
    if (!q) return -1;
    if (!message) {
        // The copy for this link could not be made: the reply is lost, and counted so.
        links_[static_cast<size_t>(link)].commandDrops.fetch_add(1);
        return -1;
    }
    if (message->header.marker != kMessageMarker) return -1;
    // The size is taken in its own statement because the message is moved in the call below, where
    // the order of the arguments is not fixed.
    const auto extra = static_cast<int32_t>(message->wireBytes().size());
    const int r = q->post(1, extra, std::move(message));
    if (r == kQueueOk) return 0;
    links_[static_cast<size_t>(link)].commandDrops.fetch_add(1);
    pause(kControlDropPauseMs);  // the commandBus worker waits a moment for the link
    return r;
}

// All failures come back as -1, and unlike a control message a full queue causes no pause here, so
// the caller is not held up.
int TopsideLinks::postTopsideData(int link, SonarMessagePtr message) {
    MessageQueue* q = dataQueue(link);
    if (!q || !message || message->header.marker != kMessageMarker) return -1;
    const auto extra = static_cast<int32_t>(message->wireBytes().size());
    return q->post(0, extra, std::move(message)) == kQueueOk ? 0 : -1;
}

// The queue is null when the system type has no outputs, and the message is then dropped with -1.
int TopsideLinks::postSituationData(SonarMessagePtr message) {
    MessageQueue* q = situationQueue_.get();
    if (!q || !message || message->header.marker != kMessageMarker) return -1;
    const auto extra = static_cast<int32_t>(message->wireBytes().size());
    return q->post(0, extra, std::move(message)) == kQueueOk ? 0 : -1;
}

// A bare text has no header, so there is no marker to check.
int TopsideLinks::postNmeaData(std::string text) {
    TextQueue* q = nmeaQueue_.get();
    if (!q) return -1;
    const auto extra = static_cast<int32_t>(text.size());
    return q->post(0, extra, std::move(text)) == kQueueOk ? 0 : -1;
}

}  // namespace qv::topside
