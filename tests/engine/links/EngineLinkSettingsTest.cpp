/*
 * Loads the settings of the three engine links from a profile in a temporary folder and checks
 * what comes back with no sections, with one filled section and with unreadable values. The loaded
 * array is indexed by link, and a section changes its own link while the data input link keeps its
 * defaults. A last test goes past loading and hands a link an impossible port to see which one its
 * socket falls back to.
 */
#include <gtest/gtest.h>

#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "engine/links/EngineLink.h"
#include "engine/links/EngineLinkSettings.h"
#include "tests/support/TempDir.h"

namespace qv::engine {
namespace {

class EngineLinkSettingsTest : public test::TempDirTest {
protected:
    // The base class owns the temporary folder and is built first, so tmp.path() is already valid
    // here.
    EngineLinkSettingsTest() { profile.setConfigFolder(tmp.path().string()); }
    settings::Profile profile{"Pelworth_Bathymetric_Processing"};
};

TEST_F(EngineLinkSettingsTest, DefaultsWithoutSectionsAndNothingWrittenBack) {
    const auto all = loadEngineLinkSettings(profile);
    EXPECT_EQ(all[0].port, 2051);  // data input
    EXPECT_EQ(all[1].port, 2050);  // control
    EXPECT_EQ(all[2].port, 2052);  // data output
    for (const auto& s : all) {
        EXPECT_EQ(s.hostName, "127.0.0.1");
        EXPECT_EQ(s.xmitSize, 500000);
        EXPECT_EQ(s.recvSize, 500000);
        EXPECT_EQ(s.queueSize, 200);
        EXPECT_EQ(s.timeout, -1);
        EXPECT_FALSE(s.listen);
    }
    EXPECT_FALSE(std::filesystem::exists(tmp.file("Pelworth_Bathymetric_Processing.ini")));
}

TEST_F(EngineLinkSettingsTest, KeysReadAsPercentINumbersUnreadableOnesKeepTheirDefault) {
    settings::ProfileSection control(profile, "controlStatus");
    control.writeString("HostName", "10.0.0.7");
    // The prefix picks the base: 0x1000 is hexadecimal 4096, and the leading zero of 010 below
    // makes it octal 8. Text without a number leaves the default of 500000.
    control.writeString("Port", "0x1000");
    control.writeString("XmitSize", "junk");
    control.writeString("RecvSize", "010");
    const auto all = loadEngineLinkSettings(profile);
    EXPECT_EQ(all[1].hostName, "10.0.0.7");
    EXPECT_EQ(all[1].port, 4096);
    EXPECT_EQ(all[1].xmitSize, 500000);
    EXPECT_EQ(all[1].recvSize, 8);
    EXPECT_EQ(all[0].hostName, "127.0.0.1");
}

TEST(EngineLink, APortOutsideTheRangeLeavesTheSocketsDefault) {
    LinkStates state;
    EngineLinkSettings s = defaultLinkSettings(EngineLinkKind::DataOutput);
    // A port has 16 bits and ends at 65535, so 70000 cannot be used.
    s.port = 70000;
    EngineLink link(EngineLinkKind::DataOutput, s, state, {});
    link.connect();  // nothing listens on the default port of this test machine's loopback
    EXPECT_EQ(state.stats.statusValue.load(), net::ESocket::kDefaultPort);
    link.finish();
}

}  // namespace
}  // namespace qv::engine
