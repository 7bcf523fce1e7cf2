#pragma once
// The program's system information: the one SystemInfoStore, the system-type check that the
// display data processor runs on every SystemInfoMessage, and the store as the start records
// and playback reach it. While this object lives, a sonar link going down removes the live
// copy, so nothing recorded or shown afterwards describes a sonar that is no longer there.
//
// Made once by the wiring before the display processor and the recorder; it must go after
// every user of the store (the display processor, the recorder, playback, the sonar facade).

#include <string>

#include "apps/quorvane/SystemInfoRecordsOfStore.h"
#include "core/sonarif/NetworkCommandSink.h"
#include "display/dataproc/SystemTypeCheckHandler.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "display/sysinfo/SystemTypeCheck.h"

namespace qv {

class COkarn2App;
class NetworkManager;
class StorageAccess;

namespace config {
class SubsystemTable;
}

class ProgramSystemInfo {
public:
    // systemTypeFile: the Windows path start-up read the system type from.
    ProgramSystemInfo(COkarn2App& app, NetworkManager& network, StorageAccess& storage, std::string systemTypeFile);
    // Takes the hook off the links first (waiting for a call in progress).
    ~ProgramSystemInfo();
    ProgramSystemInfo(const ProgramSystemInfo&) = delete;
    ProgramSystemInfo& operator=(const ProgramSystemInfo&) = delete;

    // Registers the store's start step; this object must outlive its use.
    void wire(config::SubsystemTable& table);

    SystemInfoStore& store() { return store_; }
    SystemInfoHandler& handler() { return handler_; }
    SystemInfoRecords& records() { return records_; }

    // A sonar link went down (socket manager thread).
    void linkDown(int link);

private:
    NetworkManager& network_;
    NetworkCommandSink commands_;
    SystemInfoStore store_;
    SystemTypeCheck check_;
    SystemTypeCheckHandler handler_{check_};
    SystemInfoRecordsOfStore records_{store_};
};

}  // namespace qv
