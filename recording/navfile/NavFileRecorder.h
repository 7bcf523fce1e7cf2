#pragma once
// The navigation text file recorder: a plain-text navigation log beside the sonar
// recordings, one line per sub-bottom ping and at most one per half second and file, with
// position, course, speed, fix time, ping number and altitude from the ping's header. The
// display processing hands it a record per ping (NavFileSink, through its queue); a writer
// thread appends each line to file "SB" or "SB1" and closes the file again. The control bar's
// "Nav File" page switches it on, names the file and chooses the folder; without that page
// nothing is written.
//
// Threads: the display processing enqueues, the writer thread alone touches the files, and
// the user-interface thread changes the pending settings and reads statuses and names, all
// shared state under one mutex.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/clock/TimeStamp.h"
#include "core/config/Subsystem.h"
#include "platform/Event.h"
#include "recording/services/NavFileRecordQueue.h"


namespace qv {

namespace settings {
class Profile;
}

// The settings of the recorder: the page's and the settings file's.
struct NavFileSettings {
    std::string fileName;  // base name; empty: the UTC date and time
    std::string folder;    // Windows text, as the settings keep it
    int32_t record = 0;    // the record switch
    bool pagePresent = false;
    int32_t fileCount = 0;  // 0, 1 or 2
    bool operator==(const NavFileSettings&) const = default;
};

// One line of a navigation file, in its two parts (the second is written only when the
// first was).
struct NavFileLine {
    std::string position;
    std::string rest;
};
NavFileLine formatNavFileLine(const NavFileRecord& record);

class NavFileRecorder final : public config::Subsystem, public NavFileSink {
public:
    static constexpr const char* kSection = "NavFile";
    static constexpr const char* kFileNameKey = "FileName";
    static constexpr const char* kFolderKey = "FileDirecotry";  // spelt as the settings files have it
    static constexpr int kFiles = 2;
    static constexpr uint32_t kLineIntervalMs = 500;
    static constexpr int64_t kWaitMs = 1000;
    static constexpr int kMaxNumbered = 999;

    enum Status : int32_t {
        kOk = 0,
        kInvalidFolder = -201,
        kOpenFailed = -202,
        kWriteFailed = -203,
        kNoFreeName = -204,
    };

    // The UTC time of the program clock names files when no base name is set.
    using Now = std::function<TimeStamp()>;
    NavFileRecorder(const settings::Profile& profile, Now now);
    ~NavFileRecorder() override;
    NavFileRecorder(const NavFileRecorder&) = delete;
    NavFileRecorder& operator=(const NavFileRecorder&) = delete;

    // Creates the queue and starts the writer thread when there is none.
    void start() override;
    // Stops the writer (records still queued are freed) and drops the queue.
    void stop() override;
    bool running() const { return thread_.joinable(); }

    // NavFileSink: kTaken, or kNotTaken with the record still the caller's.
    int enqueue(std::unique_ptr<NavFileRecord>&& record) override;
    NavFileRecordQueue& queue() { return queue_; }

    void loadSettings() override;
    void saveSettings() override;

    // The pending settings (the page's and the loader's) and taking them into force.
    NavFileSettings pendingSettings() const;
    void changePending(const std::function<void(NavFileSettings&)>& change);
    void applySettings();

    // File 0 or 1: status code (-1 for another index) and current file name (empty).
    int32_t getStatus(int index) const;
    std::string getFileName(int index) const;

    // The first free name of file `tag` (0 "SB", 1 "SB1") in the folder; empty when all
    // 1000 are taken. A name is taken when it can be opened for reading.
    std::string makeFileName(int tag, const std::string& folder, const std::string& base) const;

    // One pass of the writer: settings, then at most one record. False once stopping.
    bool step();

private:
    struct FileSlot {
        std::string name;  // Windows text
        bool open = false;
        uint32_t lastMs = 0;
    };
    void run();
    // Finds the files' names for the settings and puts them in force (takes mutex_).
    void reopenFiles(const NavFileSettings& active);

    const settings::Profile& profile_;
    Now now_;
    NavFileRecordQueue queue_;
    platform::Event arrived_;
    std::thread thread_;

    mutable std::mutex mutex_;
    bool stop_ = false;
    bool changed_ = false;
    NavFileSettings pending_;
    NavFileSettings active_;
    std::array<int32_t, kFiles> status_{};
    std::array<FileSlot, kFiles> files_{};  // names published under mutex_
};

}  // namespace qv
