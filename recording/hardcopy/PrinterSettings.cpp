#include "recording/hardcopy/PrinterSettings.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/HardCopyTraits.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplaySettings.h"
#include "platform/NamedThread.h"
#include "recording/hardcopy/PrinterDevice.h"

namespace qv {

namespace {

// The lowest ordinary priority: printing must never hold up the sonar data, yet it must still
// run. The idle class (SCHED_IDLE) would starve the chart for as long as recording and the
// displays keep every core busy, which on a survey computer can be the whole survey; nice 19
// yields to everything else and is still given its share. On Linux a thread's nice value is
// its own (setpriority on its thread id).
void lowestPriority() {
    sched_param param{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

}  // namespace

bool mapPrinterGrey(int type, std::span<uint8_t> line) {
    switch (type) {
    case 2:
    case 9:
        return true;
    case 5:
    case 12:
        for (uint8_t& v : line) v = static_cast<uint8_t>(v >> 2);
        return true;
    case 7:
        for (uint8_t& v : line) v = static_cast<uint8_t>(static_cast<int>(v / 1.15 + 33));
        return true;
    default:
        return false;
    }
}

PrinterSettings::PrinterSettings(COkarn2App& app, DisplaySettings& store, GeneralSettings& general,
                                 PrinterLinkFactory links)
    : app_(app), store_(store), general_(general), links_(std::move(links)) {}

PrinterSettings::~PrinterSettings() {
    stop();
}

HardCopyFormat PrinterSettings::edited() const {
    std::lock_guard lock(mutex_);
    return edited_;
}

HardCopyFormat PrinterSettings::handedOver() const {
    std::lock_guard lock(mutex_);
    return format_;
}

void PrinterSettings::applyFormat() {
    std::lock_guard lock(mutex_);
    format_ = edited_;
    settingsChanged_ = true;
}

void PrinterSettings::applyState() {
    std::lock_guard lock(mutex_);
    edited_.TextScaleAcross = 2;
    edited_.TextScaleAlong = 2;
    format_ = edited_;
    settingsChanged_ = true;
    reconnect_ = true;
}

int32_t PrinterSettings::modelIndex() {
    std::lock_guard lock(mutex_);
    return edited_.Type;
}

int32_t PrinterSettings::linesPerPing() {
    std::lock_guard lock(mutex_);
    return edited_.Replication;
}

void PrinterSettings::disablePrinting() {
    modifyEdited([](HardCopyFormat& f) { f.Enabled = 0; });
    applyState();
}

int PrinterSettings::queueLine(std::unique_ptr<HardCopyLineRecord> record, bool wait) {
    return queue_.queueLine(std::move(record), wait);
}

void PrinterSettings::loadSettings() {
    // Each number is held to its row of the table of numeric keys: the switches to 0 or 1
    // (EventsActive, Annotation, EventBackground and EventLabel fall back to 0, the others
    // to their default), the models and frequencies to their codes.
    settings::ProfileSection s(app_.profile(), kSection);
    const bool subBottom = hardCopyTraits(app_.systemType.load()).printer == PrinterLine::SubBottom;
    HardCopyFormat f = edited();
    f.ReverseBanner = s.readInt("ReverseBanner", 1);
    f.RemoveBanner = s.readInt("RemoveBanner", 0);
    f.BCPosition = s.readInt("BCPosition", 0);
    f.BCDate = s.readInt("BCDate", 0);
    f.BCTime = s.readInt("BCTime", 0);
    f.BCPingNo = s.readInt("BCPingNo", 0);
    f.BCCourse = s.readInt("BCCourse", 0);
    f.BCSpeed = s.readInt("BCSpeed", 0);
    f.BCHeading = s.readInt("BCHeading", 0);
    f.BCDepth = s.readInt("BCDepth", 0);
    f.BCFreq = s.readInt("BCFreq", 0);
    f.Frequency = subBottom ? s.readInt("Frequency", 0, "sub-bottom printer") : s.readInt("Frequency", 20, "side-scan printer");
    f.InvertGray = s.readInt("InvertGray", 0);
    f.DepthScaleRemoval = s.readInt("DepthScaleRemoval", 0);
    f.DepthLabelRemoval = s.readInt("DepthLabelRemoval", 0);
    f.DepthLabelBackground = s.readInt("DepthLabelBackground", 1);
    f.DepthLabelText = s.readInt("DepthLabelText", 0);
    f.EventsActive = s.readInt("EventsActive", 1);
    f.Annotation = s.readInt("Annotation", 1);
    f.EventBackground = s.readInt("EventBackground", 1);
    f.AnnotationText = s.readInt("AnnotationText", 0);
    f.EventLabel = s.readInt("EventLabel", 1);
    f.InvertPrint = s.readInt("InvertPrint", 0);
    f.GroundRange = s.readInt("GroundRange", 0);
    s.readInt("SpeedCorrect", 0);
    f.SpeedCorrect = 0;
    f.Gain = s.readFloat("Gain", 0.0f);
    f.Replication = s.readInt("Replication", 1);
    f.Type = s.readInt("Type", 5);
    // No built-in printer address: none until one is configured.
    f.HostName = s.readString("HostName", "");
    // A model with a control link opens it on the port above the base port, which must be one
    // the socket layer opens too.
    f.BasePort = s.readInt("BasePort", kBasePort,
                           PrinterDevice::hasControlLink(f.Type) ? "with control link" : "data link only");
    // Enabled is no setting: it keeps its value (off at start-up).
    modifyEdited([&](HardCopyFormat& e) {
        const int32_t enabled = e.Enabled;
        e = f;
        e.Enabled = enabled;
    });
    applyFormat();
    applyState();
}

void PrinterSettings::saveSettings() {
    const HardCopyFormat f = edited();
    settings::ProfileSection s(app_.profile(), kSection);
    const std::pair<const char*, int32_t> numbers[] = {
        {"ReverseBanner", f.ReverseBanner},
        {"RemoveBanner", f.RemoveBanner},
        {"BCPosition", f.BCPosition},
        {"BCDate", f.BCDate},
        {"BCTime", f.BCTime},
        {"BCPingNo", f.BCPingNo},
        {"BCCourse", f.BCCourse},
        {"BCSpeed", f.BCSpeed},
        {"BCHeading", f.BCHeading},
        {"BCDepth", f.BCDepth},
        {"BCFreq", f.BCFreq},
        {"Frequency", f.Frequency},
        {"InvertGray", f.InvertGray},
        {"InvertPrint", f.InvertPrint},
        {"DepthScaleRemoval", f.DepthScaleRemoval},
        {"DepthLabelRemoval", f.DepthLabelRemoval},
        {"DepthLabelBackground", f.DepthLabelBackground},
        {"DepthLabelText", f.DepthLabelText},
        {"EventsActive", f.EventsActive},
        {"EventLabel", f.EventLabel},
        {"Annotation", f.Annotation},
        {"EventBackground", f.EventBackground},
        {"AnnotationText", f.AnnotationText},
        {"GroundRange", f.GroundRange},
        {"SpeedCorrect", f.SpeedCorrect},
    };
    for (const auto& [key, value] : numbers) s.writeInt(key, value);
    s.writeFloat("Gain", f.Gain);
    s.writeInt("Replication", f.Replication);
    s.writeInt("Type", f.Type);
    s.writeString("HostName", f.HostName);
    s.writeInt("BasePort", f.BasePort);
}

void PrinterSettings::start() {
    if (queue_.started()) return;
    if (!queue_.start()) return;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    try {
        worker_ = platform::startNamedThread("PRINT_WORKER", [this] { run(); });
    } catch (const std::system_error&) {
        queue_.stop();
    }
}

void PrinterSettings::stop() {
    if (!queue_.started()) return;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    if (worker_.joinable()) worker_.join();
    queue_.stop();  // frees whatever the worker left
}

PrinterSettings::Pass PrinterSettings::takePass() {
    std::lock_guard lock(mutex_);
    Pass pass;
    if (stopRequested_) {
        pass.stop = true;
        return pass;
    }
    if (reconnect_) {
        reconnect_ = false;
        pass.reconnect = true;
        pass.type = format_.Type;
        pass.host = format_.HostName;
        pass.port = format_.BasePort;
        pass.connect = format_.Enabled != 0;
    }
    if (settingsChanged_) {
        settingsChanged_ = false;
        pass.format = format_;
    }
    pass.lineLength = PrinterDevice::lineLength(format_.Type);
    pass.frequency = format_.Frequency;
    return pass;
}

void PrinterSettings::run() {
    lowestPriority();
    HardCopyEnvironment environment;
    environment.traits = hardCopyTraits(app_.systemType.load());
    environment.waterSoundSpeed = [this] { return static_cast<double>(general_.getWaterSoundSpeed()); };
    device_ = std::make_unique<PrinterDevice>(links_);
    formatter_ = std::make_unique<PrintFormating>(environment);
    buffer_.assign(kBufferBytes, 0);
    failures_ = 0;
    bool data = queue_.wait(kWaitMs);
    for (;;) {
        const Pass pass = takePass();
        if (pass.stop) break;
        if (pass.reconnect) {
            if (device_->isConnected()) device_->close();
            device_->setType(pass.type);
            device_->setHost(pass.host);
            device_->setPort(pass.port);
        }
        if (pass.connect && device_->connect()) {
            failures_ = 0;
            formatter_->reset();
        }
        connected_.store(device_->isConnected());
        if (pass.format) {
            formatter_->setFormat(*pass.format);
            invertPrint_ = pass.format->InvertPrint != 0;
        }
        if (data) {
            if (std::unique_ptr<HardCopyLineRecord> record = queue_.take()) {
                // A record that arrives while the printer is not connected goes without a line.
                if (device_->isConnected() && !print(*record, pass) && ++failures_ > 1) {
                    switchOff(record->First ? record->First->displayChannel : -1);
                }
                recordsTaken_.fetch_add(1);
            }
        }
        data = queue_.wait(kWaitMs);
    }
    // Stopping: every queued record goes, then the printer.
    while (queue_.wait(10)) queue_.take();
    if (device_->isConnected()) device_->close();
    connected_.store(false);
    device_.reset();
    formatter_.reset();
    buffer_.clear();
}

bool PrinterSettings::print(const HardCopyLineRecord& record, const Pass& pass) {
    const int32_t s = record.First ? record.First->subsystemCode : -1;
    const std::span<uint8_t> line(buffer_.data(), static_cast<size_t>(std::min<int>(pass.lineLength, kBufferBytes)));
    bool pair = false;
    switch (hardCopyTraits(app_.systemType.load()).printer) {
    case PrinterLine::PairOfFrequency:
        if ((s != 20 && s != 21) || s != pass.frequency) {
            failures_ = 0;  // not this printer's frequency: skipped
            return true;
        }
        pair = true;
        break;
    case PrinterLine::PairLowFrequency:
        if (s != 20) {
            failures_ = 0;
            return true;
        }
        pair = true;
        break;
    case PrinterLine::SubBottom:
        if (s != 0) {
            failures_ = 0;
            return true;
        }
        break;
    case PrinterLine::None:
        return false;
    }
    if (pair) formatter_->formatPairLine(&record, line);
    else formatter_->formatSingleLine(&record, line);
    if (invertPrint_) std::reverse(line.begin(), line.end());
    if (!mapPrinterGrey(device_->getType(), line)) return false;
    if (device_->writeLine(line.data(), static_cast<int>(line.size()), 1) != 0) return false;
    failures_ = 0;
    linesSent_.fetch_add(1);
    return true;
}

void PrinterSettings::switchOff(int displayChannel) {
    // The display channel the failed lines came from stops queueing them.
    const int channel = displayChannel >= 0 && displayChannel <= 5 ? displayChannel : 2;
    device_->close();
    device_->setResetPending();
    connected_.store(false);
    store_.changeChannel(channel, [](DisplayChannelSettings& c) { c.printEnable = 0; });
    // Last: whoever sees printing off sees the printer closed and the channel switched off.
    std::lock_guard lock(mutex_);
    format_.Enabled = 0;
}

}  // namespace qv
