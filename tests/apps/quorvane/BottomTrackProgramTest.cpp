// The bottom-track and heave pages in the whole program, in-process against the sonar
// stand-in: the demo's type 75 shows the real "Bottom Track" and "Heave" tabs, a threshold
// typed into the bottom-track page reaches the program's display channel 0, and "Tracking
// Indicator" reaches the display document the waterfalls draw from.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

#include "apps/quorvane/Program.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/BottomTrackPage.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/HeavePage.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/TopsidePorts.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

using B = BottomTrackPage;

class BottomTrackProgramTest : public test::InFolderTest {
protected:
    void SetUp() override {
        InFolderTest::SetUp();
        ASSERT_TRUE(sonar.start());
    }
    standin::SonarStandin sonar;
};

TEST_F(BottomTrackProgramTest, TheDemosBottomTrackAndHeaveTabsReachTheChannelsAndTheDocument) {
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.commandPort()) +
                                            "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.dataPort()) + "\n" + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    auto* bottom = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::BottomGantor));
    auto* heave = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::Heave));
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(heave, nullptr);
    EXPECT_NE(dynamic_cast<B*>(&bottom->page()), nullptr);
    EXPECT_NE(dynamic_cast<HeavePage*>(&heave->page()), nullptr);
    QTabWidget* sheet = window->controlSheet();
    ASSERT_GE(sheet->indexOf(bottom), 0);
    EXPECT_EQ(sheet->tabText(sheet->indexOf(bottom)), "Bottom Track");
    EXPECT_EQ(sheet->tabText(sheet->indexOf(heave)), "Heave");

    sheet->setCurrentWidget(bottom);
    auto* threshold = qobject_cast<ui::ValueBox*>(bottom->control(B::Threshold));
    ASSERT_NE(threshold, nullptr);
    const int32_t before = program.displaySettings().getChannel(0).changeCount;
    threshold->setFocus();
    threshold->selectAll();
    QTest::keyClicks(threshold, "-25");
    QTest::keyClick(threshold, Qt::Key_Return);
    const DisplayChannelSettings channel0 = program.displaySettings().getChannel(0);
    EXPECT_EQ(channel0.TrackThreshold, -18.0f);
    EXPECT_EQ(channel0.trackChanged, 1);
    EXPECT_GT(channel0.changeCount, before);
    EXPECT_EQ(threshold->text(), "-18");

    CSubBottomData* document = program.displays()->document();
    ASSERT_NE(document, nullptr);
    const uint8_t indicator = document->state().bottomIndicator;
    qobject_cast<QAbstractButton*>(bottom->control(B::Indicator))->click();
    EXPECT_EQ(document->state().bottomIndicator, indicator ? 0 : 1);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
