// The three readers and the modem monitor on their own threads, their status words, counters
// and figures read from the test's thread while they run (quiet under the thread sanitizer),
// and a stop that wakes them from their sleeps.
#include <gtest/gtest.h>

#include <string>

#include "navigation/sensors/CableCounterSerialReader.h"
#include "navigation/sensors/KPSerialReader.h"
#include "navigation/sensors/ModemConsoleMonitor.h"
#include "navigation/sensors/USBLSerialReader.h"
#include "tests/navigation/sensors/SensorTestSupport.h"

namespace qv {
namespace {

class SensorThreadsTest : public test::SensorFixture {};

TEST_F(SensorThreadsTest, StatusAndCountersAreReadWhileTheThreadsRun) {
    test::PseudoTerminalPort kpDevice{tmp.path(), kPort + 1};
    test::PseudoTerminalPort modemDevice{tmp.path(), kPort + 2};
    basics.general.CableCounterPort.store(kPort);
    basics.general.KPPort.store(kPort + 1);
    basics.general.HalvernPort.store(kPort + 2);
    // The USBL reader has no port: it sleeps its five seconds, and the stop must wake it.
    SerialSensorReader::Services services{basics.general, bus, basics.clock, ports};
    CableCounterSerialReader counter(services);
    KPSerialReader kp(services);
    USBLSerialReader usbl(services);
    ModemConsoleMonitor monitor(basics.general, ports);

    int lines = 0;
    int64_t observed = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        device.send("L=" + std::to_string(++lines) + "\r\n");
        kpDevice.send("1.5\r\n");
        pump();
        ModemLinkFigures figures;
        observed += counter.getStatus() + kp.getStatus() + usbl.getStatus() + monitor.getStatus(&figures) +
                    counter.getActivityCount() + monitor.getPollCount();
        const auto carried = recorder.carried();
        int cables = 0, kps = 0;
        for (const test::Carried& c : carried) {
            cables += c.type == AuxSensorValueMessage;
            kps += c.type == KpValueMessage;
        }
        return cables >= 3 && kps >= 3 && !modemDevice.receive(0).empty();
    }));
    EXPECT_GT(observed, 0);
    EXPECT_EQ(usbl.getStatus(), 1);

    counter.stop();
    kp.stop();
    usbl.stop();
    monitor.stop();
    EXPECT_FALSE(counter.running() || kp.running() || usbl.running() || monitor.running());
    pump();
    const size_t after = recorder.count();
    device.send("L=99\r\n");
    pump();
    EXPECT_EQ(recorder.count(), after) << "a stopped reader takes no more lines";
}

}  // namespace
}  // namespace qv
