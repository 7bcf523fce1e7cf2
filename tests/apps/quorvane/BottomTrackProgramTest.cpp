// The bottom-track and heave pages in the whole program, in-process against the sonar
// stand-in: the demo's type 75 shows the real "Bottom Track" and "Heave" tabs, a threshold
// typed into the bottom-track page reaches the program's display channel 0, "Tracking
// Indicator" reaches the display document the waterfalls draw from, and the Heave page's swell
// filter averages a heaving bottom over the pings it names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "apps/quorvane/Program.h"
#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"
#include "display/views/SubBottomEngine.h"
#include "display/views/WaterfallViewBase.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/BottomTrackPage.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/HeavePage.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"
#include "ui/StepArrows.h"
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
    tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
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

// The indicator offsets' arrows on the demo's Bottom Track and Heave tabs, from offsets at the
// ends of the int range (as a document may hold them): the bottom offset's arrows keep it in
// -500..500, the heave offset's arrows (which have no bound of their own) stop at the int's
// ends; neither overflows.
TEST_F(BottomTrackProgramTest, TheOffsetArrowsStopAtTheirEndsWithoutOverflow) {
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg",
              test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    CSubBottomData* document = program.displays()->document();
    ASSERT_NE(document, nullptr);
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        ControlPageId page;
        int box, spin;
        int32_t DisplayState::*offset;
        int32_t start;
        bool up;
        int32_t after;
        const char* shown;
    };
    const Case cases[] = {
        {ControlPageId::BottomGantor, B::Offset, B::OffsetSpin,
         &DisplayState::bottomIndicatorOffset, kMax, true, 500, "500"},
        {ControlPageId::BottomGantor, B::Offset, B::OffsetSpin,
         &DisplayState::bottomIndicatorOffset, kMax, false, 499, "499"},
        {ControlPageId::BottomGantor, B::Offset, B::OffsetSpin,
         &DisplayState::bottomIndicatorOffset, kMin, false, -500, "-500"},
        {ControlPageId::BottomGantor, B::Offset, B::OffsetSpin,
         &DisplayState::bottomIndicatorOffset, kMin, true, -499, "-499"},
        {ControlPageId::Heave, HeavePage::IndicatorOffset, HeavePage::IndicatorOffsetSpin,
         &DisplayState::heaveIndicatorOffset, kMax, true, kMax, "2147483647"},
        {ControlPageId::Heave, HeavePage::IndicatorOffset, HeavePage::IndicatorOffsetSpin,
         &DisplayState::heaveIndicatorOffset, kMax, false, kMax - 1, "2147483646"},
        {ControlPageId::Heave, HeavePage::IndicatorOffset, HeavePage::IndicatorOffsetSpin,
         &DisplayState::heaveIndicatorOffset, kMin, false, kMin, "-2147483648"},
        {ControlPageId::Heave, HeavePage::IndicatorOffset, HeavePage::IndicatorOffsetSpin,
         &DisplayState::heaveIndicatorOffset, kMin, true, kMin + 1, "-2147483647"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.start) + (k.up ? " up" : " down"));
        auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(k.page));
        ASSERT_NE(page, nullptr);
        window->controlSheet()->setCurrentWidget(page);
        document->state().*k.offset = k.start;
        auto* arrows = qobject_cast<ui::StepArrows*>(page->control(k.spin));
        ASSERT_NE(arrows, nullptr);
        (k.up ? arrows->upArrow() : arrows->downArrow())->click();
        EXPECT_EQ(document->state().*k.offset, k.after);
        // What the page prints (its five-character box shows the start of a longer number).
        const ui::FormControl* box = page->page().find(k.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(QString::fromStdString(box->text).trimmed().toStdString(), k.shown);
    }
    program.exit(startup::ExitKind::DontSaveSettings);
}

// The swell filter in the running program of type 5: the stand-in's towfish heaves by a known
// sine (1 m, one period in 100 pings). The number on the Heave page is how many pings the
// bottom is averaged over, so the seabed the sub-bottom waterfall shows follows the heave with
// 10 and hardly moves with 90, which averages most of a period.
TEST_F(BottomTrackProgramTest, TheSwellFilterAveragesTheBottomOverThePingsTheHeavePageNames) {
    standin::SonarStandinOptions subBottom;
    subBottom.model.sonarType = 5;  // what type 5 takes
    subBottom.model.subsystems = {{0, true}};
    standin::SonarStandin heaving(subBottom);
    ASSERT_TRUE(heaving.start());
    tmp.write("systemType.ncf", "5");
    tmp.write("QuorvaneLastSBP.Okg", test::sonarLinkSections(heaving) + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    auto heavePage = [&] {
        return dynamic_cast<ControlBarPageWidget*>(
            program.displays()->window()->core().controlBar().page(ControlPageId::Heave));
    };
    ASSERT_NE(heavePage(), nullptr);
    QStringList labels;
    for (const QLabel* label : heavePage()->findChildren<QLabel*>())
        if (label->text().startsWith("Swell Filter")) labels << label->text();
    EXPECT_EQ(labels, QStringList{"Swell Filter (pings averaged):"});
    program.displays()->window()->controlSheet()->setCurrentWidget(heavePage());
    qobject_cast<QAbstractButton*>(heavePage()->control(HeavePage::SwellFilter))->click();
    auto typeSwellFilter = [&](const char* pings) {
        auto* box = qobject_cast<ui::ValueBox*>(heavePage()->control(HeavePage::SwellFilterBox));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, pings);
        QTest::keyClick(box, Qt::Key_Return);
    };

    standin::SceneSettings scene;
    scene.heaveAmplitude = 1.0;
    scene.heavePeriodMs = 10'000;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(seafloor,
                                [&](SonarMessagePtr m) { heaving.send(standin::SonarPort::Data, m->wireBytes()); });
    auto engine = [&]() -> const SubBottomEngine* {
        auto* view = dynamic_cast<WaterfallViewBase*>(program.displays()->views().at(ViewKind::SubBottomWaterfall, 0));
        return view ? dynamic_cast<const SubBottomEngine*>(&view->engine()) : nullptr;
    };
    int64_t now = 0;
    // Pings until the waterfall holds `pings` more traces; the seabed each of the newest
    // `period` traces shows (its first value of at least half its brightest), in samples.
    auto seabedSpread = [&](int pings, int period) -> int {
        const int start = engine() ? engine()->traceCount() : 0;
        pinger.setPinging(SubsystemSubBottom, true, 100);
        const bool arrived = waitProcessing(
            [&] {
                if (!engine() || engine()->traceCount() < start + pings) pinger.step(now += 100);
                return engine() && engine()->traceCount() >= start + pings;
            },
            120'000);
        pinger.setPinging(SubsystemSubBottom, false, 100);
        EXPECT_TRUE(arrived) << (engine() ? engine()->traceCount() : -1) << " traces";
        if (!arrived) return -1;
        std::map<uint32_t, int> seabed;
        for (int slot = 0; slot < SubBottomEngine::kRingSize; ++slot) {
            const SubBottomColumn* c = engine()->ringColumn(slot);
            if (!c || !c->samples || c->sampleCount == 0) continue;
            const uint8_t* v = c->samples.get();
            const uint8_t brightest = *std::max_element(v, v + c->sampleCount);
            const auto edge = std::find_if(v, v + c->sampleCount, [&](uint8_t x) { return x * 2 >= brightest; });
            seabed[c->pingNumber()] = static_cast<int>(edge - v);
        }
        std::vector<int> newest;
        for (auto it = seabed.rbegin(); it != seabed.rend() && static_cast<int>(newest.size()) < period; ++it)
            newest.push_back(it->second);
        if (newest.empty()) return -1;
        const auto [low, high] = std::minmax_element(newest.begin(), newest.end());
        return *high - *low;
    };
    // 2 m of heave over 0.03 m a sample.
    const int heave = static_cast<int>(2.0 * scene.heaveAmplitude / (scene.soundSpeed / (2.0 * scene.subBottomSampleRate)));

    typeSwellFilter("10");
    EXPECT_EQ(program.displaySettings().getChannel(0).HeaveTimeConst, 10);
    const int ten = seabedSpread(150, 100);
    typeSwellFilter("90");
    EXPECT_EQ(program.displaySettings().getChannel(0).HeaveTimeConst, 90);
    const int ninety = seabedSpread(200, 100);
    // A mean of 10 pings keeps almost all of a 100-ping swell; one of 90 leaves about a tenth.
    EXPECT_GT(ten, heave * 3 / 4) << "10 pings: " << ten << " of " << heave << " samples";
    EXPECT_LT(ninety, heave / 3) << "90 pings: " << ninety << " of " << heave << " samples";
    EXPECT_LT(ninety, ten);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
