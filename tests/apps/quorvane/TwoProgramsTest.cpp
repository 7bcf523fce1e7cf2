// Two complete programs in one process, windows and all: each shows and records the pings of
// its own sonar.
#include <QApplication>

#include "mainframe/CMainFrame.h"
#include "tests/apps/quorvane/TwoPrograms.h"

namespace qv {
namespace {

TEST(TwoPrograms, EachShowsAndRecordsThePingsOfItsOwnSonar) {
    test::TempDir tmp;
    test::ProgramUnderTest a(tmp, test::kTwoPrograms[0], "A");
    test::ProgramUnderTest b(tmp, test::kTwoPrograms[1], "B");
    for (test::ProgramUnderTest* p : {&a, &b})
        ASSERT_EQ(p->program().start({}).result, startup::StartupResult::Run) << p->setup().systemType;
    ASSERT_NE(a.program().mainFrame(), nullptr);
    ASSERT_NE(b.program().mainFrame(), nullptr);
    // A runs type 20 and B type 75, so equal titles would suggest that one window shows the
    // other's state.
    EXPECT_NE(a.program().mainFrame()->windowTitle(), b.program().mainFrame()->windowTitle());
    ASSERT_TRUE(test::waitUntil([&] { return a.linked() && b.linked(); }));

    EXPECT_TRUE(test::pingBothUntil(a, b, [&] {
        // No event loop runs in this test, so each try handles the waiting Qt events itself before
        // it reads the line counts.
        QApplication::processEvents();
        return a.program().waterfallLines() >= 20 && b.program().waterfallLines() >= 20;
    })) << a.program().waterfallLines() << " " << b.program().waterfallLines();
    // Both programs exit before the record folders are read, so the counts come from files that
    // are no longer being written.
    for (test::ProgramUnderTest* p : {&a, &b}) p->program().exit(startup::ExitKind::DontSaveSettings);
    test::expectOwnPingsRecorded(a, b);
}

}  // namespace
}  // namespace qv
