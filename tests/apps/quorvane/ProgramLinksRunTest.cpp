// The quorvane program as a process with the links to outside peers that it opens besides the
// sonar's: the towfish diagnostics link.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "standins/diagnostics/DiagStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Type 4, as the other runs of this test program: they run one after the other.
constexpr const char* kType = "4";

TEST(QuorvaneLinks, TheDiagnosticsLinkPollsTheInterfaceAndClosesAtExit) {
    standin::SonarStandinOptions sonarOptions;
    sonarOptions.model.sonarType = 1;
    standin::SonarStandin sonar(sonarOptions);
    ASSERT_TRUE(sonar.start());
    standin::DiagStandin diag;
    ASSERT_TRUE(diag.start());

    test::TempDir folder;
    folder.write("systemType.ncf", kType);
    folder.write("QuorvaneLastCalvex.Okg",
                 "[General]\nRemoteDiagnostic=1\nHalvernPort=0\n"
                 "[MessageDiagnosticIO]\nHostName=127.0.0.1\nPort=" + std::to_string(diag.port()) +
                     "\n[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" + std::to_string(sonar.commandPort()) +
                     "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" + std::to_string(sonar.dataPort()) + "\n");
    test::ChildProgram program(QUORVANE_PROGRAM, folder, "quorvane");
    ASSERT_TRUE(program.started());

    // The first query at connect, the next 2 s after the reply.
    ASSERT_TRUE(test::waitUntil([&] { return diag.queryCount() >= 2; }, 30'000)) << program.err();
    EXPECT_TRUE(diag.connected());
    EXPECT_EQ(diag.commands().size(), 2u);  // fish power and trigger, once, on the first reply

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20'000), 0) << program.err();
    EXPECT_TRUE(test::waitUntil([&] { return diag.connectionsEnded() == 1 && !diag.connected(); }, 10'000));
}

}  // namespace
}  // namespace qv
