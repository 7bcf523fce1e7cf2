#pragma once
// The display settings shared between the display processing (on the sonarInputBus worker)
// and everything on the user-interface thread that shows or changes them: the six display
// channel records and the bathymetry display record. The registered subsystem that loads and
// saves sections "DisplayProcessing0".."DisplayProcessing5" and "BathyDisplayProcessing".
//
// Each record is a Guarded value: a reader takes a copy (getChannel), or refreshes its own
// copy only when the record's count moved (copyChannelIfChanged, the processing's and the
// document's path per trace); a writer hands a function that runs as one step under the
// record's lock (changeChannel). The lock is never held across a call into another component,
// and no two records' locks are held together.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/sync/Guarded.h"
#include "core/app/SystemType.h"
#include "core/config/Subsystem.h"
#include "display/store/BathyDisplaySettings.h"
#include "display/store/DisplayChannelSettings.h"

namespace qv {

class COkarn2App;
class GeneralSettings;

class DisplaySettings final : public config::Subsystem {
public:
    static constexpr int kChannelCount = DisplayChannelSettings::kChannelCount;
    // flags()
    static constexpr uint32_t kStarted = 1;
    static constexpr uint32_t kSettingsLoaded = 2;

    // The application gives the system type and the settings profile; every channel's count
    // follows the general settings' change count. Both must outlive the settings.
    DisplaySettings(const COkarn2App& app, const GeneralSettings& general);
    ~DisplaySettings() override;
    DisplaySettings(const DisplaySettings&) = delete;
    DisplaySettings& operator=(const DisplaySettings&) = delete;

    // The general settings' change count, which every channel's count follows.
    int32_t generalChangeCount() const;

    // Once: loads the settings unless they were loaded.
    void start() override;
    uint32_t flags() const { return flags_.load(); }

    // For the system type of the application object. Saving before anything was loaded
    // writes nothing: a record that never loaded has nothing to keep.
    void loadSettings() override;
    void loadSettings(SystemType systemType);
    void saveSettings() override;

    // Channels outside 0..5 mean channel 0, in every call below.
    static int channelIndex(int channel);
    // A copy of the record, taken under its lock.
    DisplayChannelSettings getChannel(int channel) const;
    // Copies the record over `copy` unless its count and subsystemCode equal the copy's.
    // Returns whether it copied.
    bool copyChannelIfChanged(DisplayChannelSettings& copy, int channel) const;

    // Runs fn(const DisplayChannelSettings&) under the record's lock and returns its result:
    // for a reader on the live path that needs a few fields and must not copy the record.
    template <class Fn>
    auto inspectChannel(int channel, Fn&& fn) const {
        return channel_(channel).inspect(std::forward<Fn>(fn));
    }
    // Runs fn(DisplayChannelSettings&) as one change of the record: afterwards the record's
    // count rises and takes the general count in force. A fn that returns bool says whether
    // it changed anything (false leaves the count); the bool is returned.
    template <class Fn>
    auto changeChannel(int channel, Fn&& fn);
    // Runs fn(DisplayChannelSettings&) as one step without counting a change: the processing's
    // own working values (the bottom it found) that readers need not copy for. Returns fn's
    // result.
    template <class Fn>
    auto updateChannel(int channel, Fn&& fn) {
        return channel_(channel).modify(std::forward<Fn>(fn));
    }

    BathyDisplaySettings getBathyDisplay() const;
    void copyBathyDisplay(BathyDisplaySettings& copy) const;
    // Runs fn(BathyDisplaySettings&) as one change; a fn that returns bool says whether it
    // changed anything, as for a channel.
    template <class Fn>
    auto changeBathyDisplay(Fn&& fn);
    // Runs fn(BathyDisplaySettings&) as one step without counting a change; returns its result.
    template <class Fn>
    auto updateBathyDisplay(Fn&& fn) {
        return bathyDisplay_.modify(std::forward<Fn>(fn));
    }

private:
    Guarded<DisplayChannelSettings>& channel_(int channel) const {
        return channels_[static_cast<size_t>(channelIndex(channel))];
    }

    std::atomic<uint32_t> flags_{0};
    // Reading a count may raise it (the general settings changed), hence mutable.
    mutable std::array<Guarded<DisplayChannelSettings>, kChannelCount> channels_;
    Guarded<BathyDisplaySettings> bathyDisplay_;

    const COkarn2App& app_;
    const GeneralSettings& general_;
};

template <class Fn>
auto DisplaySettings::changeChannel(int channel, Fn&& fn) {
    using Result = std::invoke_result_t<Fn&, DisplayChannelSettings&>;
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>, "fn returns nothing or whether it changed");
    return channel_(channel).modify([&](DisplayChannelSettings& record) {
        if constexpr (std::is_void_v<Result>) {
            fn(record);
            record.markChanged(generalChangeCount());
        } else {
            const bool changed = fn(record);
            if (changed) record.markChanged(generalChangeCount());
            return changed;
        }
    });
}

template <class Fn>
auto DisplaySettings::changeBathyDisplay(Fn&& fn) {
    using Result = std::invoke_result_t<Fn&, BathyDisplaySettings&>;
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>, "fn returns nothing or whether it changed");
    return bathyDisplay_.modify([&](BathyDisplaySettings& record) {
        if constexpr (std::is_void_v<Result>) {
            fn(record);
            record.markChanged();
        } else {
            const bool changed = fn(record);
            if (changed) record.markChanged();
            return changed;
        }
    });
}

}  // namespace qv
