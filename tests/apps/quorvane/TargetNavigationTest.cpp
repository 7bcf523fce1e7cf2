// The program in-process: the targets the waterfalls send to Glimmark carry the navigation
// offsets of the settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "apps/quorvane/Program.h"
#include "display/targetexport/TargetExportServices.h"
#include "navigation/settings/NavSettings.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

TEST(TargetNavigation, TargetsCarryTheConfiguredOffsets) {
    test::TempDir tmp;
    const auto previous = std::filesystem::current_path();
    // The program gets no startup file below, so it takes systemType.ncf and the settings from the
    // current folder. That folder belongs to the whole process, hence the saved path.
    std::filesystem::current_path(tmp.path());
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg", test::sonarLinkSections(sonar) + "[Nav]\nAftOffset=12.5\n" +
                                            test::topsidePortsAnyFree());
    {
        // The inner block destroys the program before the folder changes back.
        Program program;
        program.setShutdownWait([](int64_t) {});
        ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
        const NavSettings nav = program.targetExport().navigation();
        // AftOffset=12.5 must arrive at index kOffsetAft. The value is read straight from the
        // export service, so no target has to be sent.
        EXPECT_FLOAT_EQ(nav.activeOffsets[kOffsetAft], 12.5f);
        program.exit(startup::ExitKind::DontSaveSettings);
    }
    std::filesystem::current_path(previous);
    // The message box service is one instance for the process, so records left here would still be
    // there for a later test.
    platform::MessageBoxService::instance().clearRecords();
}

}  // namespace
}  // namespace qv
