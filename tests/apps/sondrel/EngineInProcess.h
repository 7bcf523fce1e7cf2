#pragma once
// The engine object in-process against the stand-in for Quorvane's side: its settings file in
// a test's folder with its links at the stand-in's ports, and an angle finder that records the
// element headers the angle workers see.

#include <mutex>
#include <span>
#include <vector>

#include "apps/sondrel/SondrelProgram.h"
#include "common/messages/SonarDataHeader.h"
#include "common/settings/ProfileSection.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "tests/support/TempDir.h"

namespace qv::test {

inline void pointLinksAt(engine::SondrelProgram& program, const standin::EnginePeerStandin& peer,
                         const TempDir& folder) {
    using standin::EnginePort;
    program.profile().setConfigFolder(folder.path().string());
    const struct {
        const char* section;
        EnginePort port;
    } rows[] = {{"controlStatus", EnginePort::Control}, {"dataInput", EnginePort::Ping}, {"dataOutput", EnginePort::Results}};
    for (const auto& r : rows) settings::ProfileSection(program.profile(), r.section).writeInt("Port", peer.port(r.port));
}

// The element headers the angle workers see, as the angle estimation reads them.
class HeaderRecorder final : public engine::AngleFinder {
public:
    explicit HeaderRecorder(std::vector<SonarDataHeader>& seen, std::mutex& mutex) : seen_(seen), mutex_(mutex) {}
    uint32_t findAngles(const engine::ElementPing& ping) override {
        std::lock_guard lock(mutex_);
        seen_.push_back(*sonarDataHeader(*ping.port[0]));
        return 0;
    }
    bool sidePassed(int) const override { return false; }
    std::span<const uint8_t> bathymetryMessage(int) const override { return {}; }

private:
    std::vector<SonarDataHeader>& seen_;
    std::mutex& mutex_;
};

}  // namespace qv::test
