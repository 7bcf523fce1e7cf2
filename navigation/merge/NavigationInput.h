#pragma once
// The navigation input: owns the navigation settings block, the navigation merge and the
// four serial navigation readers (Nav0..Nav2 and NavTime). Every page and dialog reads and
// changes the navigation settings through it.
//
// The settings are copied in and out whole under an internal lock; a read-modify-write is
// one call (updateSettings), so no caller holds the lock between calls.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "navigation/merge/SegyDataProcessor.h"
#include "navigation/serial/NavReaderServices.h"
#include "navigation/serial/NavSerialReader.h"
#include "navigation/settings/NavSettings.h"

namespace qv {

class MessageProcessor;
class NavigationNeighbours;

namespace settings {
class Profile;
}

class NavigationInput : private NavReaderServices {
public:
    static constexpr int64_t kFreshMs = 10'000;

    // Both must outlive the input; the profile is the program's settings profile.
    NavigationInput(NavigationNeighbours& neighbours, const settings::Profile& profile);
    ~NavigationInput() override;  // stops the readers
    NavigationInput(const NavigationInput&) = delete;
    NavigationInput& operator=(const NavigationInput&) = delete;

    // Once: loads the settings when not loaded, makes the merge (event entries at
    // markNumber), registers it as an observer of the sonarInputBus (call this before any
    // other observer is added, so the merge is the first) and starts the four readers, which
    // post there. The bus must outlive this object.
    void start(uint32_t markNumber, MessageProcessor& sonarInputBus);
    // Ends the reader threads. The merge stays subscribed until the object goes.
    void stop();

    // Sections "Nav", "Nav0".."Nav2", "NavTime" of the settings profile. Saving does nothing
    // before the first load.
    void loadSettings();
    void saveSettings();

    NavSettings getSettings() const;
    // Copies the block in, counts blockChangeCount and makes the merge and the readers take
    // it (each reader reopens its port).
    void setSettings(const NavSettings& settings);
    void updateSettings(const std::function<void(NavSettings&)>& change);
    // The same read-modify-write, where the change says whether it changed anything: when it
    // did not, nothing is counted and no reader reopens (re-choosing the value in force must
    // not interrupt the inputs). Returns what the change said.
    bool updateSettingsIfChanged(const std::function<bool(NavSettings&)>& change);

    // The merge stops stamping the current mark number (one the operator typed in).
    void resetEventNumbers(uint32_t markNumber);

    // 2: a position within the last 10 s; 1: some navigation value within 10 s; else 0 when
    // a navigation port is enabled, 3 when none is.
    int navigationFreshness() const;

    // The newest log line of the live navigation n places back, from its status on. Reads
    // the merge's state: call it on the sonarInputBus thread.
    std::optional<std::string> findLastSentence(int n) const {
        return started_.load() ? merge_->findLastSentence(n) : std::nullopt;
    }

    // The newest log lines of the live navigation (up to 12, newest first), as
    // findLastSentence gives them; from any thread (a copy the merge keeps on the bus).
    std::vector<std::string> recentSentences() const {
        return started_.load() ? merge_->recentSentences() : std::vector<std::string>{};
    }

    // Whether the reader of port entry index (0..3) has its port open now.
    bool portOpen(int index) const {
        return started_.load() && index >= 0 && index < kNavPortEntryCount &&
               readers_[static_cast<size_t>(index)]->portOpen();
    }

    SegyDataProcessor* merge() { return merge_.get(); }
    bool started() const { return started_.load(); }

private:
    // For the readers.
    NavSettings navSettings() const override { return getSettings(); }
    bool isPlayback() const override;
    TimeStamp programTime() const override;
    bool postSensorMessage(SonarMessagePtr& message) override;

    void notifyChanged();

    NavigationNeighbours& neighbours_;
    const settings::Profile& profile_;
    MessageProcessor* bus_ = nullptr;
    mutable std::mutex mutex_;
    NavSettings settings_;
    bool loaded_ = false;
    // Set once the merge and the readers exist; they are not replaced afterwards.
    std::atomic<bool> started_{false};
    std::unique_ptr<SegyDataProcessor> merge_;
    std::array<std::unique_ptr<NavSerialReader>, kNavPortEntryCount> readers_;
};

}  // namespace qv
