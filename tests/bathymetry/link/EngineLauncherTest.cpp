// Starting the engine on this computer: only the "sondrel" beside the given folder, and an
// engine window (a test build's title too) counts as a running engine.

#include <gtest/gtest.h>

#include <filesystem>

#include "bathymetry/link/EngineLauncher.h"
#include "platform/PresenceRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

TEST(CompanionEngineLauncher, StartsOnlyTheEngineInItsFolderAndSeesTheEnginesWindow) {
    test::TempDir folder;
    // An engine that leaves a mark in its own folder.
    folder.write("sondrel", "#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n");
    std::filesystem::permissions(folder.file("sondrel"), std::filesystem::perms::owner_all);
    CompanionEngineLauncher launcher(folder.path().string());
    EXPECT_FALSE(launcher.engineRunning());
    ASSERT_TRUE(launcher.launch());
    EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(folder.file("started")); }));
    EXPECT_EQ(launcher.launches(), 1);

    test::TempDir empty;
    CompanionEngineLauncher none(empty.path().string());
    EXPECT_FALSE(none.launch()) << "no engine beside: nothing is looked up elsewhere";
    EXPECT_EQ(none.launches(), 0);

    for (const char* title : {CompanionEngineLauncher::kTitle, CompanionEngineLauncher::kTestTitle}) {
        SCOPED_TRACE(title);
        platform::PresenceHandle window = platform::PresenceRegistry::hold(title);
        ASSERT_TRUE(window.held());
        EXPECT_TRUE(launcher.engineRunning());
    }
    EXPECT_FALSE(launcher.engineRunning()) << "both windows closed";
}

}  // namespace
}  // namespace qv
