// Starting the engine on this computer: only the "sondrel" beside the given folder, and an
// engine window (a test build's title too) counts as a running engine; held while the
// program's windows are shown, the start waits for the release.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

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

class CountingLauncher final : public EngineLauncher {
public:
    bool engineRunning() override { return running.load(); }
    bool launch() override {
        launches.fetch_add(1);
        return true;
    }
    std::atomic<bool> running{false};
    std::atomic<int> launches{0};
};

// While held, launches (from any thread) are only noted and report nothing started; the
// release starts one engine for them unless one runs by then; forgetting drops them; not held,
// a launch goes through at once.
TEST(HeldEngineLauncher, StartsTheNotedEngineOnlyAtTheRelease) {
    CountingLauncher engine;
    HeldEngineLauncher held(engine);
    held.hold();
    EXPECT_FALSE(held.launch());
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) held.launch();
    });
    worker.join();
    EXPECT_EQ(engine.launches.load(), 0);
    EXPECT_TRUE(held.release());
    EXPECT_EQ(engine.launches.load(), 1) << "one engine for every launch noted";
    EXPECT_FALSE(held.release()) << "nothing noted any more";
    EXPECT_TRUE(held.launch());
    EXPECT_EQ(engine.launches.load(), 2);

    held.hold();
    held.launch();
    engine.running = true;
    EXPECT_FALSE(held.release()) << "an engine runs already";
    held.hold();
    held.launch();
    engine.running = false;
    held.forget();
    EXPECT_FALSE(held.release());
    EXPECT_EQ(engine.launches.load(), 2);
}

}  // namespace
}  // namespace qv
