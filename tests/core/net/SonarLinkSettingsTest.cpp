/*
 * Writes small ini files to a temporary directory and loads the link settings from them, once with
 * the alive time-out present and once without it.
 */
#include <gtest/gtest.h>

#include "common/settings/ProfileSection.h"
#include "core/net/SonarLinkSettings.h"
#include "tests/support/TempDir.h"

namespace qv::net {
namespace {

TEST(SonarLinkSettings, AliveTimeoutComesFromTheNetworkSectionWithItsDefault) {
    test::TempDir tmp;
    std::string withKey = tmp.write("with.ini", "[Network]\nAliveTimeout=2500\n");
    settings::ProfileSection section(SonarLinkSettings::kSection, withKey);
    SonarLinkSettings loaded = SonarLinkSettings::load(section);
    EXPECT_EQ(loaded.aliveTimeoutMs, 2500);
    // The file has no reconnect key, so a default stands beside a value that was read.
    EXPECT_EQ(loaded.reconnectIntervalMs, 10000);

    std::string without = tmp.write("without.ini", "[Network]\nOther=1\n");
    settings::ProfileSection empty(SonarLinkSettings::kSection, without);
    EXPECT_EQ(SonarLinkSettings::load(empty).aliveTimeoutMs, 16000);
}

}  // namespace
}  // namespace qv::net
