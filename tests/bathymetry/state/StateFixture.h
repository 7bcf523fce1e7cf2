#pragma once
// A bathymetry state of its own for tests: an application object of a chosen system type with
// its settings file in a temporary folder, the binning settings sending on a command bus that
// a test steps by hand, and the state itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bathymetry/state/BathyProcessingState.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "tests/support/TempDir.h"

namespace qv::test {

class StateRig {
public:
    explicit StateRig(int type = 41) { use(type); }

    // A fresh application of this type with the settings text given (section "Bathymetric").
    void use(int type, const std::string& bathymetric = {}) {
        state.reset();
        binning.reset();
        app = std::make_unique<COkarn2App>();
        app->systemType = SystemType{type};
        app->applySystemTypeRow(systemTypeRow(SystemType{type}), "");
        const std::string file = tmp.write("Profile" + std::to_string(++files_) + ".ini",
                                           bathymetric.empty() ? "" : "[Bathymetric]\n" + bathymetric);
        app->setProfileName(file);
        binning = std::make_unique<BathyBinningSettings>(*app);
        if (!busStarted_) busStarted_ = commandBus.start(1000, MessageProcessor::WorkerMode::Manual);
        binning->setCommandBus(&commandBus);
        state = std::make_unique<BathyProcessingState>(*app, *binning);
    }
    // Binning settings messages (7003) waiting on the command bus; they are taken off.
    int takeBinningMessages() {
        int n = 0;
        while (commandBus.queueLength() > 0) {
            commandBus.step();
            ++n;
        }
        return n;
    }

    TempDir tmp;
    MessageProcessor commandBus{"commandBus"};
    std::unique_ptr<COkarn2App> app;
    std::unique_ptr<BathyBinningSettings> binning;
    std::unique_ptr<BathyProcessingState> state;

private:
    int files_ = 0;
    bool busStarted_ = false;
};

class StateFixture : public ::testing::Test, public StateRig {
protected:
    void useType(int type, const std::string& bathymetric = {}) { use(type, bathymetric); }
};

}  // namespace qv::test
