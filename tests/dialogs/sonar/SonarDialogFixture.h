#pragma once
// The sonar dialogs' models on a real sonar facade whose commands are recorded (the command
// link as the sonar would receive it), connected and configured, on the fake clock; the
// diagnostics link is built but not started unless a test connects it to its stand-in.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/links/DiagInterface.h"
#include "core/settings/GeneralSettings.h"
#include "core/sonarif/SonarIF.h"
#include "dialogs/sonar/SonarDialogServices.h"
#include "tests/core/sonar/SonarTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv::test {

class SonarDialogFixture : public TempDirTest {
protected:
    // The facade of a system type, its settings loaded and its link through the connect
    // sequence; what the sequence sent is dropped.
    void useType(int type) {
        systemType = type;
        app.setProfileName(tmp.file("Profile.ini"));
        general.changeCount = 1;
        general.WaterSoundSpeed = 1500.0f;
        app.systemType = SystemType{type};
        app.applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        SonarIFDeps deps{sink, app, general, [this] { return transitions.load(); }};
        deps.pause = {};
        // The dialogs' changes are sent as soon as they ask (the program posts the send).
        deps.wakeSend = [this] { sonar->sendAsked(); };
        sonar = std::make_unique<SonarIF>(deps);
        sonar->loadSettings();
        transitions.store(1);
        sonar->heartbeat();
        sonar->heartbeat();
        sink.take();
    }

    SonarDialogServices services() {
        return {.sonar = *sonar,
                .commands = sonar->commandsAfterChanges(),
                .diag = diag,
                .externalKavrin = [this] { return externalKavrin; },
                .systemType = SystemType{systemType}};
    }

    SubsystemConfig slot(int s) const { return sonar->getSubsystemConfig(s); }
    void changeSlot(int s, const std::function<void(SubsystemConfig&)>& change) { sonar->changeSlot(s, change); }
    // A reply from the sonar as the command link hands it to the controller.
    void deliver(SonarMessagePtr reply) { sonar->controller().process(reply.get(), MessageSourceSonarCommand, 0); }

    // The commands of a type (and subsystem, unless negative) sent since the last take.
    std::vector<RecordedCommand> sent(uint16_t type, int subsystem = -1) {
        std::vector<RecordedCommand> out;
        for (RecordedCommand& c : sink.take())
            if (c.type == type && (subsystem < 0 || c.subsystem == subsystem)) out.push_back(std::move(c));
        return out;
    }

    FakeClock clock{100'000};
    ScopedClock scoped{clock};
    RecordingSink sink;
    COkarn2App app;
    GeneralSettings general{app};
    std::atomic<int32_t> transitions{0};
    std::unique_ptr<SonarIF> sonar;
    links::DiagInterface diag{general, [] { return net::ConnectionSettings{}; }};
    int systemType = -1;
    bool externalKavrin = false;
};

}  // namespace qv::test
