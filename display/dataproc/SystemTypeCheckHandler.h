#pragma once
// The system information store and the system-type check as the display data processor
// reaches them: plugs a SystemTypeCheck in as its SystemInfoHandler.

#include "display/dataproc/DataProcessorServices.h"
#include "display/sysinfo/SystemTypeCheck.h"

namespace qv {

class SystemTypeCheckHandler final : public SystemInfoHandler {
public:
    // Not owned; it must outlive the handler.
    explicit SystemTypeCheckHandler(SystemTypeCheck& check) : check_(check) {}
    void storeSystemInfo(const SonarMessage& message, int32_t source) override {
        check_.storeSystemInfo(message, source);
    }
    void verifySystemType(const SonarMessage& message) override { check_.verifySystemType(message); }

private:
    SystemTypeCheck& check_;
};

}  // namespace qv
