/*
 * Builds serial dialog models on real settings objects and records what the models ask of
 * everything else. SetUp points the device prefix into the test's temporary directory before the
 * settings are loaded; open() then hands a model the shared members and callbacks that capture the
 * fixture, so a model must not be used after it. choose() acts as the operator, and a test reads
 * the result back from the settings, from a recorder's calls or from the reopened list. Readers
 * run only after startNavigation, which tests of plain settings leave out.
 */
#pragma once
// What the serial and navigation dialog models stand on in tests: a navigation input of the
// test's own (its readers on the test's pseudo-terminals once started), the general
// settings, a system information store, recording bridges and output, and a list of
// present ports the test sets.

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "common/serial/SerialDevicePath.h"
#include "core/bus/MessageProcessor.h"
#include "dialogs/serial/ConfigSerialPorts.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "navigation/merge/NavigationInput.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/navigation/merge/FakeNeighbours.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv::test {

// Every call, in order, as text.
class RecordingBridges : public BridgePorts {
public:
    // Tests fill this as {port, baud, logical}, so the order of the fields matters.
    struct Bridge {
        int port = -1, baud = 9600, logical = -1;
    };
    // Reads are not recorded; the call list holds writes and reopen requests alone, and tests
    // compare it whole.
    int getPort(int b) const override { return bridges[static_cast<size_t>(b)].port; }
    int getBaud(int b) const override { return bridges[static_cast<size_t>(b)].baud; }
    int getLogicalPort(int b) const override { return bridges[static_cast<size_t>(b)].logical; }
    // The value is stored as well as recorded, so the model reads its own write back and can tell
    // a repeated choice from a new one.
    void setPort(int b, int v) override {
        bridges[static_cast<size_t>(b)].port = v;
        calls.push_back("setPort " + std::to_string(b) + " " + std::to_string(v));
    }
    void setBaud(int b, int v) override {
        bridges[static_cast<size_t>(b)].baud = v;
        calls.push_back("setBaud " + std::to_string(b) + " " + std::to_string(v));
    }
    void setLogicalPort(int b, int v) override {
        bridges[static_cast<size_t>(b)].logical = v;
        calls.push_back("setLogicalPort " + std::to_string(b) + " " + std::to_string(v));
    }
    void requestReopen(int b) override { calls.push_back("reopen " + std::to_string(b)); }

    // Bridge numbers index this directly and unchecked, so they must be 0 to 5.
    std::array<Bridge, 6> bridges{};
    std::vector<std::string> calls;
};

// Works like RecordingBridges for a single output, so its texts carry no bridge number.
class RecordingOutput : public NavOutputPort {
public:
    int getPort() const override { return port; }
    int getBaud() const override { return baud; }
    void setPort(int v) override {
        port = v;
        calls.push_back("setPort " + std::to_string(v));
    }
    void setBaud(int v) override {
        baud = v;
        calls.push_back("setBaud " + std::to_string(v));
    }
    void requestReopen() override { calls.push_back("reopen"); }

    int port = -1, baud = 9600;
    std::vector<std::string> calls;
};

class SerialDialogFixture : public TempDirTest {
protected:
    void SetUp() override {
        setSerialDevicePrefix(PseudoTerminalPort::prefixFor(tmp.path()));
        basics.general.start();
        navigation.loadSettings();
        systemInfo.start();
    }
    // The prefix is set through a free function and would outlast the fixture, leaving the next
    // test looking in this one's directory.
    void TearDown() override { setSerialDevicePrefix(""); }

    // The input's readers run; the merge on the bus, which the test steps (Manual) or which
    // runs its own worker (Thread).
    void startNavigation(MessageProcessor::WorkerMode mode = MessageProcessor::WorkerMode::Manual) {
        // The bus starts first because navigation is handed it. If that fails, the assertion
        // returns here and navigation is not started.
        ASSERT_TRUE(bus.start(100, mode));
        navigation.start(0, bus);
    }

    // Refreshes once so that the boxes are filled when the test gets the model. The present ports
    // are read through the callback, so a test changes them before opening. Inside these tests the
    // plain name means this method; the system call needs ::open.
    std::unique_ptr<ConfigSerialPorts> open(SerialPortsDialog kind) {
        auto model = std::make_unique<ConfigSerialPorts>(
            *serialDialogSpec(kind),
            SerialDialogServices{navigation, basics.general, systemInfo, bridges,
                                 {.cableCounter = [this] { reopened.push_back("cableCounter"); },
                                  .kp = [this] { reopened.push_back("kp"); },
                                  .usbl = [this] { reopened.push_back("usbl"); },
                                  .halvern = [this] { reopened.push_back("halvern"); }},
                                 [this] { return present; }});
        model->refresh();
        return model;
    }

    // Chooses the item whose code is `code` in list `id`, as the operator does.
    static void choose(ui::FormModel& model, int id, int code) {
        // Turns a code into its position, for example 9600 into index 2 of the baud list. A code
        // that is not offered fails the test and selects nothing.
        const ui::FormControl* list = model.find(id);
        ASSERT_NE(list, nullptr) << id;
        const auto& codes = list->itemCodes;
        const auto at = std::find(codes.begin(), codes.end(), code);
        ASSERT_NE(at, codes.end()) << "no item " << code << " in " << id;
        model.selectItem(id, static_cast<int>(at - codes.begin()));
    }
    static std::vector<std::string> items(const ui::FormModel& model, int id) { return model.find(id)->items; }
    // Gives the text the operator would see, padding included, or "(none)" when the value is
    // negative.
    static std::string selected(const ui::FormModel& model, int id) {
        const ui::FormControl* c = model.find(id);
        return c->value < 0 ? std::string("(none)") : c->items.at(static_cast<size_t>(c->value));
    }
    NavPortEntry navPort(int index) const { return navigation.getSettings().ports[static_cast<size_t>(index)]; }
    int32_t blockCount() const { return navigation.getSettings().blockChangeCount; }

    // Members are built in this order and destroyed in reverse: navigation needs the neighbours
    // and the profile at construction, and goes before the bus does.
    ProgramBasics basics{tmp.file("settings.ini")};
    FakeNeighbours neighbours;
    MessageProcessor bus{"sonarInputBus"};
    NavigationInput navigation{neighbours, basics.app.profile()};
    SystemInfoStore systemInfo{nullptr, nullptr};
    RecordingBridges bridges;
    std::vector<int> present{1, 2, 3};
    std::vector<std::string> reopened;
};

}  // namespace qv::test
