// Two programs in one process on their own threads (buses, socket managers, display
// processing, recording), without windows: each program's stream stays its own. Runs under
// the thread sanitizer as well.
#include "tests/apps/quorvane/TwoPrograms.h"

namespace qv {
namespace {

TEST(TwoProgramsThreaded, EachProcessesAndRecordsThePingsOfItsOwnSonar) {
    test::TempDir tmp;
    test::ProgramUnderTest a(tmp, test::kTwoPrograms[0], "A");
    test::ProgramUnderTest b(tmp, test::kTwoPrograms[1], "B");
    a.startWithoutWindows();
    b.startWithoutWindows();
    ASSERT_TRUE(test::waitUntil([&] { return a.linked() && b.linked(); }));

    ASSERT_TRUE(test::pingBothUntil(a, b, [&] {
        return a.program().pingCounter().pings() >= 20 && b.program().pingCounter().pings() >= 20;
    }));
    for (test::ProgramUnderTest* p : {&a, &b}) {
        // The sonarInputBus hands its pings over to display processing, which passes them on
        // to the recorder without copying them.
        EXPECT_GT(p->program().displayProcessor().passedWithoutCopy(), 0u);
        p->program().exit(startup::ExitKind::DontSaveSettings);
    }
    test::expectOwnPingsRecorded(a, b);
}

}  // namespace
}  // namespace qv
