#pragma once
// The program's system information: the one SystemInfoStore, the system-type check that the
// display data processor runs on every SystemInfoMessage, and the store as the start records
// and playback reach it. While this object lives, a sonar link going down removes the live
// copy, so nothing recorded or shown afterwards describes a sonar that is no longer there.
//
// The program makes it before the display processor and the recorder; it goes after every
// user of the store (the display processor, the recorder, playback, the sonar facade).
// Configuration management starts the store with the subsystems.

#include <string>

#include "core/config/Subsystem.h"
#include "apps/quorvane/SystemInfoRecordsOfStore.h"
#include "display/dataproc/SystemTypeCheckHandler.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "display/sysinfo/SystemTypeCheck.h"

namespace qv {

class COkarn2App;
class NetworkManager;
class StorageAccess;

class ProgramSystemInfo final : public config::Subsystem {
public:
    // systemTypeFile: the Windows path start-up read the system type from, asked when the
    // check rewrites it.
    ProgramSystemInfo(COkarn2App& app, NetworkManager& network, StorageAccess& storage,
                      SystemTypeCheck::FileSource systemTypeFile);
    // Takes the hook off the links first (waiting for a call in progress).
    ~ProgramSystemInfo() override;
    ProgramSystemInfo(const ProgramSystemInfo&) = delete;
    ProgramSystemInfo& operator=(const ProgramSystemInfo&) = delete;

    void start() override { store_.start(); }

    SystemInfoStore& store() { return store_; }
    SystemInfoHandler& handler() { return handler_; }
    SystemInfoRecords& records() { return records_; }

    // The sonar facade's transmit state, which the system-type check derives the ping flags
    // into (see SystemTypeCheck::attachTransmitState).
    void attachTransmitState(TransmitState* transmit) { check_.attachTransmitState(transmit); }

    // A sonar link went down (socket manager thread).
    void linkDown(int link);

private:
    NetworkManager& network_;
    SystemInfoStore store_;
    SystemTypeCheck check_;
    SystemTypeCheckHandler handler_{check_};
    SystemInfoRecordsOfStore records_{store_};
};

}  // namespace qv
