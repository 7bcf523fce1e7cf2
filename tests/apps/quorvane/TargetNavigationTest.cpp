// The program's wiring in-process: the targets the waterfalls send to Glimmark carry the
// navigation offsets of the settings file. A program of its own, as every in-process wiring.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "apps/quorvane/ProgramWiring.h"
#include "common/settings/ProfileFiles.h"
#include "core/app/COkarn2App.h"
#include "core/netmgr/NetworkManager.h"
#include "display/targetexport/TargetExportServices.h"
#include "navigation/settings/NavSettings.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

TEST(TargetNavigation, TargetsCarryTheConfiguredOffsets) {
    test::TempDir tmp;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg", "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.commandPort()) +
                                            "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.dataPort()) + "\n[Nav]\nAftOffset=12.5\n");
    {
        NetworkManager network;
        ProgramWiring wiring(application(), network);
        wiring.setShutdownWait([](int64_t) {});
        ASSERT_EQ(wiring.start({}).result, startup::StartupResult::Run);
        const NavSettings nav = programTargetExportServices().navigation();
        EXPECT_FLOAT_EQ(nav.activeOffsets[kOffsetAft], 12.5f);
        wiring.exit(startup::ExitKind::DontSaveSettings);
    }
    // Without the wiring nothing stale is asked.
    EXPECT_FLOAT_EQ(programTargetExportServices().navigation().activeOffsets[kOffsetAft], 0.0f);
    settings::setApplicationProfile({});
    std::filesystem::current_path(previous);
    platform::MessageBoxService::instance().clearRecords();
}

}  // namespace
}  // namespace qv
