// The control bar's pages in the whole program, in-process against the sonar stand-in: every
// tab is its page class where one has been built, and a range typed on the transmit page of
// a two-frequency side-scan type reaches the sonar as one range command.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <QImage>
#include <QLabel>

#include "apps/quorvane/Program.h"
#include "pages/PropPageNavFileControl.h"
#include "common/messages/MessageTypes.h"
#include "core/netmgr/NetworkManager.h"
#include "display/window/ControlPageWidget.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/DiskPageWidget.h"
#include "pages/ImageCapturePage.h"
#include "pages/ProgramPageFactory.h"
#include "pages/SideScanRowsPage.h"
#include "pages/StatusPageWidget.h"
#include "pages/proppageTransmit.h"
#include "pages/proppageTransmitSAS.h"
#include "pages/proppageTransmitSB.h"
#include "core/app/SystemTypeTable.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "platform/MessageBoxService.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/WaterfallViewBase.h"
#include "pages/VideoGainPage.h"
#include "pages/ViewSettingsPage.h"
#include "platform/Clock.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/NetworkManagerProbe.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/Wait.h"
#include "tests/support/StandinLinks.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

using standin::SonarPort;
using T = proppageTransmit;

class PagesProgramTest : public test::InFolderTest {
protected:
    // The type's last-used settings with both sonar links at the stand-in.
    void writeStandinSettings(int type, const std::string& lastUsed, const standin::SonarStandin& sonar) {
        tmp.write("systemType.ncf", std::to_string(type));
        tmp.write(lastUsed, test::sonarLinkSections(sonar) + test::topsidePortsAnyFree());
    }
    // Typed into a value box and committed with Enter.
    static void enter(QWidget* box, const char* text) {
        auto* value = qobject_cast<ui::ValueBox*>(box);
        ASSERT_NE(value, nullptr);
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, QString::fromLatin1(text));
        QTest::keyClick(value, Qt::Key_Return);
    }
    // The demo's type 75 sonar offering two sub-bottom pulses; the settings name the second.
    static standin::SonarStandinOptions twoPulseSonar() {
        return {.model = {.sonarType = 42,
                          .subsystems = {{0, true}, {20, true}, {21, true}, {22, true}},
                          .pulses = {{"CW 4 kHz", 0, 30, 100, 0.001f, 1, "CW 4 kHz, 10 ms"},
                                     {"Chirp 2-8", 0, 20, 100, 0.02f, 2, "Chirp 2-8 kHz, 20 ms"}}}};
    }
    void writeConfiguredPulseSettings(const standin::SonarStandin& sonar) {
        tmp.write("systemType.ncf", "75");
        tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + "[SBSonar0]\nPulse=Chirp 2-8\n" +
                                                test::topsidePortsAnyFree());
    }
    // The tabs of the running program: each is its page class where one exists, else the
    // placeholder.
    static void expectRealClassesWhereTheyExist(Program& program) {
        QTabWidget* sheet = program.displays()->window()->controlSheet();
        ASSERT_GT(sheet->count(), 0);
        for (int i = 0; i < sheet->count(); ++i) {
            auto* page = dynamic_cast<ControlPage*>(sheet->widget(i));
            ASSERT_NE(page, nullptr);
            const ControlPageId id = page->id();
            EXPECT_EQ(dynamic_cast<ControlPageWidget*>(page) == nullptr, ProgramPageFactory::hasPageClass(id))
                << controlPageClass(id).className;
            if (id == ControlPageId::Playback) EXPECT_NE(dynamic_cast<DiskPageWidget*>(page), nullptr);
            else if (id == ControlPageId::StatusAlt) EXPECT_NE(dynamic_cast<StatusPageWidget*>(page), nullptr);
            else if (id == ControlPageId::NavFile) {
                auto* form = dynamic_cast<ControlBarPageWidget*>(page);
                ASSERT_NE(form, nullptr);
                EXPECT_NE(dynamic_cast<PropPageNavFileControl*>(&form->page()), nullptr);
            }
            else if (id == ControlPageId::ImageCaptureSingle || id == ControlPageId::ImageCaptureDual ||
                     id == ControlPageId::ImageCaptureWendrik3)
                EXPECT_TRUE(dynamic_cast<ControlBarPageWidget*>(page) &&
                            dynamic_cast<ImageCapturePage*>(&dynamic_cast<ControlBarPageWidget*>(page)->page()));
            else if (ViewSettingsPage::serves(id)) {
                auto* form = dynamic_cast<ControlBarPageWidget*>(page);
                ASSERT_NE(form, nullptr);
                EXPECT_NE(dynamic_cast<ViewSettingsPage*>(&form->page()), nullptr) << controlPageClass(id).className;
            }
            else if (ProgramPageFactory::hasPageClass(id)) {
                EXPECT_NE(dynamic_cast<ControlBarPageWidget*>(page), nullptr);
            }
        }
    }
};

TEST_F(PagesProgramTest, TheDemosTypeShowsThePageClassesBuiltSoFar) {
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    expectRealClassesWhereTheyExist(program);
    // The five-channel image-capture page is a real tab.
    auto* capture = dynamic_cast<ControlBarPageWidget*>(
        program.displays()->window()->core().controlBar().page(ControlPageId::ImageCaptureWendrik3));
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(dynamic_cast<ImageCapturePage*>(&capture->page()), nullptr);
    EXPECT_GE(program.displays()->window()->controlSheet()->indexOf(capture), 0);
    // Its "Disk" tab is the Disk page, which the program reaches while it exists.
    QTabWidget* sheet = program.displays()->window()->controlSheet();
    bool diskTab = false;
    for (int i = 0; i < sheet->count(); ++i) diskTab = diskTab || sheet->tabText(i) == "Disk";
    EXPECT_TRUE(diskTab);
    // One tab per acoustic channel, each the channel page with its title.
    for (ControlPageId id : {ControlPageId::ChannelLow, ControlPageId::ChannelHigh, ControlPageId::ChannelVeryHigh,
                             ControlPageId::SubBottomChannel}) {
        auto* channel = dynamic_cast<ControlBarPageWidget*>(program.displays()->window()->core().controlBar().page(id));
        ASSERT_NE(channel, nullptr);
        ASSERT_TRUE(ViewSettingsPage::serves(channel->page().id()));
        const int tab = sheet->indexOf(channel);
        ASSERT_GE(tab, 0);
        EXPECT_EQ(sheet->tabText(tab).toStdString(), channel->page().args().title);
    }
    auto* disk = dynamic_cast<DiskPageWidget*>(program.displays()->window()->core().controlBar().page(ControlPageId::Playback));
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(program.diskPage().page(), &disk->page());
    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_EQ(program.diskPage().page(), nullptr);
}

TEST_F(PagesProgramTest, ARangeTypedOnTheTransmitPageReachesTheSonar) {
    standin::SonarStandin sonar({.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}, {21, true}}}});
    ASSERT_TRUE(sonar.start());
    writeStandinSettings(4, "QuorvaneLastCalvex.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    expectRealClassesWhereTheyExist(program);

    auto ranges = [&](int subsystem) {
        std::vector<int32_t> out;
        for (const auto& m : sonar.received(SonarPort::Command)) {
            SonarMessageHeader h;
            std::memcpy(&h, m.bytes.data(), sizeof h);
            int32_t v = 0;
            if (h.type != RangeMessage || h.subsystem != subsystem || m.body().size() < 4) continue;
            std::memcpy(&v, m.body().data(), 4);
            out.push_back(v);
        }
        return out;
    };
    auto marker = [&] { return sonar.receivedCount(SonarPort::Command, ExtendedStatusMessage); };
    // Everything the program posted so far has reached the sonar: the facade's send of what
    // the page asked for runs first, then a marker follows it.
    auto drain = [&] {
        if (!waitProcessing([&] { return !program.sonar()->sendPending(); })) return false;
        const size_t before = marker();
        NetworkManagerProbe::postSonarCommand(program.network(), {}, ExtendedStatusMessage, 0, CommandGet, 99);
        return waitProcessing([&] { return marker() > before; });
    };
    // The display ticks run the connect sequence: the whole configuration goes out once.
    ASSERT_TRUE(waitProcessing([&] { return ranges(SubsystemSideScan1).size() == 1; }));

    auto* page = dynamic_cast<ControlBarPageWidget*>(
        program.displays()->window()->core().controlBar().page(ControlPageId::Transmit));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(program.displays()->window()->controlSheet()->currentWidget(), page);
    auto* high = qobject_cast<ui::ValueBox*>(page->control(T::HighRange));
    auto* low = qobject_cast<ui::ValueBox*>(page->control(T::LowRange));
    enter(high, "400");
    EXPECT_EQ(high->text(), "250");
    ASSERT_TRUE(drain());
    EXPECT_EQ(ranges(SubsystemSideScan1).size(), 2u) << "exactly one range command";
    EXPECT_EQ(ranges(SubsystemSideScan1).back(), 250'000);

    const size_t lowRanges = ranges(SubsystemSideScan0).size();
    enter(low, "letters");
    ASSERT_TRUE(drain());
    EXPECT_EQ(ranges(SubsystemSideScan0).size(), lowRanges);
    enter(low, "2");
    EXPECT_EQ(low->text(), "5");
    ASSERT_TRUE(drain());
    EXPECT_EQ(ranges(SubsystemSideScan0).back(), 5'000);

    // A range set elsewhere shows on the page; its spin steps from there.
    program.sonar()->changeSlot(2, [&](SubsystemConfig& c) {
        c.PingRate = 260;
    });
    ASSERT_TRUE(waitProcessing([&] { return high->text() == "260"; }));
    qobject_cast<ui::StepArrows*>(page->control(T::HighSpin))->downArrow()->click();
    EXPECT_EQ(high->text(), "250");
    ASSERT_TRUE(drain());
    EXPECT_EQ(ranges(SubsystemSideScan1).back(), 250'000);

    program.exit(startup::ExitKind::DontSaveSettings);
}

// The demo's type 75 against the stand-in's three-pulse list: the sub-bottom page shows the
// descriptions and selects the configured pulse, which allows "Turn Transmit On"; once the
// configured pulse is not in the list, the sub-bottom stops transmitting and the transmit
// controls grey.
TEST_F(PagesProgramTest, TheSubBottomPageChoosesTheConfiguredPulseFromTheSonarsList) {
    standin::SonarStandin sonar({.model = {.sonarType = 42,
                                           .subsystems = {{0, true}, {20, true}, {21, true}, {22, true}},
                                           .pulses = {{"CW 4 kHz", 0, 30, 100, 0.001f, 1, "CW 4 kHz, 10 ms"},
                                                      {"Chirp 2-8", 0, 20, 100, 0.02f, 2, "Chirp 2-8 kHz, 20 ms"},
                                                      {"Chirp 1-4", 0, 10, 100, 0.04f, 3, "Chirp 1-4 kHz, 40 ms"}}}});
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", test::sonarLinkSections(sonar) + "[SBSonar0]\nPulse=Chirp 2-8\n" +
                                            test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    expectRealClassesWhereTheyExist(program);

    DisplayWindow* window = program.displays()->window();
    QTabWidget* sheet = window->controlSheet();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::TransmitSB));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dynamic_cast<proppageTransmitSB*>(&page->page()), nullptr);
    EXPECT_EQ(sheet->indexOf(page), 1);
    EXPECT_EQ(sheet->tabText(1), "Sub-Bottom Control");
    sheet->setCurrentWidget(page);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);

    auto* list = qobject_cast<QComboBox*>(page->control(proppageTransmitSB::PrimaryPulse));
    auto* transmit = qobject_cast<QCheckBox*>(page->control(proppageTransmitSB::TransmitOn));
    ASSERT_TRUE(list && transmit);
    ASSERT_TRUE(waitProcessing([&] { return list->count() == 3 && list->currentIndex() == 1; }));
    EXPECT_EQ(list->itemText(2), "Chirp 1-4 kHz, 40 ms");
    ASSERT_TRUE(waitProcessing([&] { return frame->commands().isEnabled(cmd::kTransmitOn) && transmit->isEnabled(); }));
    transmit->click();
    EXPECT_EQ(program.sonar()->getSubsystemConfig(0).SonarOn, 1);

    // The configured pulse changes to one the sonar does not offer.
    program.sonar()->changeSlot(0, [&](SubsystemConfig& c) {
        setFixedText(c.Pulse, "Chirp 9-9");
    });
    ASSERT_TRUE(waitProcessing([&] { return program.sonar()->getSubsystemConfig(0).SonarOn == 0; }));
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kTransmitOn));
    EXPECT_EQ(list->currentIndex(), -1);
    ASSERT_TRUE(waitProcessing([&] { return !transmit->isEnabled() && !transmit->isChecked(); }));

    program.exit(startup::ExitKind::DontSaveSettings);
}

// The demo's type 75 against the stand-in, the sub-bottom tab never opened: once the sonar's
// pulse list holds the configured pulse, the toolbar's "Sub-Bottom On\Off" switches
// subsystem 0 on, the sonar pings it and the sub-bottom waterfall fills.
TEST_F(PagesProgramTest, TheToolbarSwitchesTheSubBottomOnWithoutItsTabEverShown) {
    standin::SonarStandin sonar(twoPulseSonar());
    ASSERT_TRUE(sonar.start());
    writeConfiguredPulseSettings(sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    ControlPage* subBottomPage = window->core().controlBar().page(ControlPageId::TransmitSB);
    ASSERT_NE(subBottomPage, nullptr);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    auto* waterfall = dynamic_cast<WaterfallViewBase*>(program.displays()->views().at(ViewKind::SubBottomWaterfall, 0));
    ASSERT_NE(waterfall, nullptr);

    ASSERT_TRUE(waitProcessing([&] { return frame->commands().isEnabled(cmd::kSubBottomOnOff); }))
        << "the sonar's list holds the configured pulse";
    EXPECT_FALSE(subBottomPage->isShown());
    EXPECT_NE(window->controlSheet()->currentWidget(), dynamic_cast<QWidget*>(subBottomPage));
    const int64_t traces = waterfall->engine().traceCount();
    ASSERT_TRUE(frame->triggerCommand(cmd::kSubBottomOnOff));
    EXPECT_EQ(program.sonar()->getSubsystemConfig(0).SonarOn, 1);
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().pingOn(0); }));
    ASSERT_TRUE(waitProcessing([&] { return waterfall->engine().traceCount() >= traces + 5; }, 30'000))
        << "sub-bottom pings reach the waterfall";
    EXPECT_FALSE(subBottomPage->isShown());

    // And off again.
    ASSERT_TRUE(frame->triggerCommand(cmd::kSubBottomOnOff));
    EXPECT_EQ(program.sonar()->getSubsystemConfig(0).SonarOn, 0);
    ASSERT_TRUE(waitProcessing([&] { return !sonar.model().pingOn(0); }));

    program.exit(startup::ExitKind::DontSaveSettings);
}

// The sub-bottom switched on at the toolbar, its tab never shown, when the sonar's pulse list
// comes again without the configured pulse: the sub-bottom goes off at once, the toolbar's
// button is never greyed while it transmits, and opening the tab afterwards changes nothing.
TEST_F(PagesProgramTest, APulseTheSonarNoLongerOffersSwitchesTheHiddenSubBottomOff) {
    standin::SonarStandin sonar(twoPulseSonar());
    ASSERT_TRUE(sonar.start());
    writeConfiguredPulseSettings(sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::TransmitSB));
    ASSERT_NE(page, nullptr);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    auto subBottomTransmits = [&] { return program.sonar()->getSubsystemConfig(0).SonarOn != 0; };

    ASSERT_TRUE(waitProcessing([&] { return frame->commands().isEnabled(cmd::kSubBottomOnOff); }));
    ASSERT_TRUE(frame->triggerCommand(cmd::kSubBottomOnOff));
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().pingOn(0); }));
    ASSERT_FALSE(page->isShown());

    // The sonar's pulse set changes and it says so: the configured pulse is gone.
    std::vector<std::vector<uint8_t>> replies;
    sonar.changeModel([&](standin::SonarModel& m) {
        m.options().pulses = {{"CW 4 kHz", 0, 30, 100, 0.001f, 1, "CW 4 kHz, 10 ms"}};
        replies = m.pulseReplies(0);
    });
    for (const std::vector<uint8_t>& reply : replies) sonar.send(SonarPort::Command, reply);
    bool greyedWhileOn = false;
    ASSERT_TRUE(waitProcessing([&] {
        const bool on = subBottomTransmits();
        if (on && !frame->commands().isEnabled(cmd::kSubBottomOnOff)) greyedWhileOn = true;
        return !on;
    })) << "a pulse the sonar does not offer is not transmitted, shown tab or not";
    EXPECT_FALSE(greyedWhileOn) << "the toolbar could not stop what it had switched on";
    ASSERT_TRUE(waitProcessing([&] { return !sonar.model().pingOn(0); }));
    EXPECT_FALSE(frame->commands().isEnabled(cmd::kSubBottomOnOff)) << "off, with no pulse to transmit";
    EXPECT_FALSE(page->isShown());

    // The tab opened shows the state as it is: off, and greyed with its pulse missing.
    window->controlSheet()->setCurrentWidget(page);
    auto* transmit = qobject_cast<QCheckBox*>(page->control(proppageTransmitSB::TransmitOn));
    ASSERT_NE(transmit, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return page->isShown() && !transmit->isEnabled(); }));
    EXPECT_FALSE(transmit->isChecked());
    EXPECT_FALSE(subBottomTransmits());

    program.exit(startup::ExitKind::DontSaveSettings);
}

// The demo's type 75: a transmit level stepped on the shown sub-bottom tab is stored as it is
// stepped, so the tab switched away a moment later leaves nothing unstored, and the sonar's
// record keeps it while the tab stays hidden.
TEST_F(PagesProgramTest, ASteppedSubBottomLevelIsStoredBeforeTheTabIsSwitched) {
    standin::SonarStandin sonar(twoPulseSonar());
    ASSERT_TRUE(sonar.start());
    writeConfiguredPulseSettings(sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::TransmitSB));
    ASSERT_NE(page, nullptr);
    QTabWidget* sheet = window->controlSheet();
    sheet->setCurrentWidget(page);
    ASSERT_TRUE(waitProcessing([&] { return page->isShown(); }));
    const float before = program.sonar()->getSubsystemConfig(0).PulsePower[0];
    auto* spin = qobject_cast<ui::StepArrows*>(page->control(proppageTransmitSB::LevelSpin));
    ASSERT_NE(spin, nullptr);
    const bool up = before <= 50;
    for (int i = 0; i < 3; ++i) (up ? spin->upArrow() : spin->downArrow())->click();
    const float stepped = before + (up ? 3.0f : -3.0f);
    sheet->setCurrentIndex(sheet->indexOf(page) == 0 ? 1 : 0);
    EXPECT_FLOAT_EQ(program.sonar()->getSubsystemConfig(0).PulsePower[0], stepped);
    // Some display ticks with the tab hidden: still stored, the page took nothing back.
    const uint64_t passes = program.sonar()->heartbeatPasses();
    ASSERT_TRUE(waitProcessing([&] { return program.sonar()->heartbeatPasses() >= passes + 20; }));
    EXPECT_FALSE(page->isShown());
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(program.sonar()->getSubsystemConfig(0).PulsePower[i], stepped) << i;

    program.exit(startup::ExitKind::DontSaveSettings);
}

// The demo's type 75 with its low frequency switched on at the toolbar: the Sidescan Control
// page's signal meter and frequencies show what the stand-in's pings carry (the low band of
// 95 to 105 kHz and a signal above 0 on both sides), not the zeros of a page fed nothing.
TEST_F(PagesProgramTest, TheSidescanPageShowsTheSignalAndBandOfThePings) {
    standin::SonarStandin sonar({.model = {.sonarType = 42, .subsystems = {{0, true}, {20, true}, {21, true}, {22, true}}}});
    ASSERT_TRUE(sonar.start());
    writeStandinSettings(75, "QuorvaneLastGantor.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::TransmitNemtor3));
    ASSERT_NE(page, nullptr);
    window->controlSheet()->setCurrentWidget(page);
    CMainFrame* frame = program.mainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return program.network().getLinkStatus().links[0].up(); }));
    ASSERT_TRUE(frame->triggerCommand(cmd::kLowFrequencyOnOff));
    ASSERT_TRUE(waitProcessing([&] { return sonar.model().pingOn(20); }));

    using T = SideScanRowsPage;
    auto text = [&](int id) {
        auto* label = qobject_cast<QLabel*>(page->control(id));
        return label ? label->text().trimmed().toStdString() : std::string("(no control)");
    };
    auto level = [&](int id) {
        const std::string t = text(id);
        return t.empty() || t.find_first_not_of("0123456789") != std::string::npos ? 0 : std::stoi(t);
    };
    ASSERT_TRUE(waitProcessing(
        [&] { return text(T::NemtorLowStart) == "95.0" && level(T::NemtorLowPort) > 0 && level(T::NemtorLowStarboard) > 0; },
        20'000))
        << text(T::NemtorLowStart) << " " << text(T::NemtorLowPort) << " " << text(T::NemtorLowStarboard);
    EXPECT_EQ(text(T::NemtorLowEnd), "105.0");
    EXPECT_EQ(level(T::NemtorHighPort), 0) << "the high frequency does not ping";
    program.exit(startup::ExitKind::DontSaveSettings);
}

// Type 12's towfish page against the stand-in: its list is the sonar's, and a pulse chosen
// there reaches the sonar and re-queries the multi-pulse calibration.
TEST_F(PagesProgramTest, APulseChosenOnTheTowfishPageRequeriesTheCalibration) {
    standin::SonarStandin sonar({.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}}}});
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "12");
    tmp.write(std::string(systemTypeRow(SystemType{12}).lastUsedName.substr(1)),
              test::sonarLinkSections(sonar) + "[SBSonar1]\nPulse=CW 100 kHz\n" + test::topsidePortsAnyFree());
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);

    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::TransmitSAS));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(dynamic_cast<proppageTransmitSAS*>(&page->page()), nullptr);
    window->controlSheet()->setCurrentWidget(page);
    auto* list = qobject_cast<QComboBox*>(page->control(proppageTransmitSAS::Pulse));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitProcessing([&] { return list->count() == 2 && list->currentIndex() == 0; }));
    EXPECT_EQ(list->itemText(1), "FM 400 kHz, 2 pulses");
    EXPECT_TRUE(program.mainFrame()->commands().isEnabled(cmd::kTransmitOn));

    const size_t queries = sonar.receivedCount(SonarPort::Command, MultiPulseCalibrationMessage);
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(fixedText(program.sonar()->getSubsystemConfig(1).Pulse), "FM 400 kHz");
    ASSERT_TRUE(waitProcessing(
        [&] { return sonar.receivedCount(SonarPort::Command, MultiPulseCalibrationMessage) > queries; }));

    program.exit(startup::ExitKind::DontSaveSettings);
}

// Type 27 against the stand-in's sonar type 23: its "Video Gains" tab is the one-row side-scan
// gain page on display channel 2. A gain typed there reaches the channel record, and the
// waterfall drawn from the pings that follow is brighter.
TEST_F(PagesProgramTest, AGainTypedOnTheVideoGainPageBrightensTheWaterfall) {
    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    writeStandinSettings(27, "QuorvaneLastTesmir.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    expectRealClassesWhereTheyExist(program);

    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::DisplaySS));
    ASSERT_NE(page, nullptr);
    window->controlSheet()->setCurrentWidget(page);
    EXPECT_EQ(window->controlSheet()->tabText(window->controlSheet()->currentIndex()), "Video Gains");
    auto* waterfall = dynamic_cast<WaterfallViewBase*>(program.displays()->views().at(ViewKind::SideScanWaterfall, 0));
    ASSERT_NE(waterfall, nullptr);

    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    // Pings until the waterfall drew enough new lines to fill itself, then its mean grey.
    auto greyAfterRefill = [&]() -> double {
        const int64_t from = waterfall->engine().traceCount();
        const int64_t lines = from + waterfall->height() + 20;
        // A few hundred pings, each drawn: on a loaded machine that takes well over the usual
        // deadline.
        if (!waitProcessing(
                [&] {
                    pinger.step(now += 100);
                    return waterfall->engine().traceCount() >= lines;
                },
                60'000))
            return -1;
        const QImage image = static_cast<QWidget*>(waterfall)->grab().toImage();
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
        return sum / (image.width() * image.height());
    };

    DisplaySettings& store = program.displaySettings();
    enter(page->control(212), "-40");
    const DisplayChannelSettings dark = store.getChannel(2);
    EXPECT_EQ(dark.Gain, static_cast<int32_t>(-40.0f - dark.RefGain0));
    const double darkGrey = greyAfterRefill();
    ASSERT_GE(darkGrey, 0) << "the waterfall did not fill";

    enter(page->control(212), "40");
    const DisplayChannelSettings bright = store.getChannel(2);
    EXPECT_EQ(bright.Gain, static_cast<int32_t>(40.0f - bright.RefGain0));
    EXPECT_EQ(bright.Gain2, bright.Gain);
    EXPECT_GT(bright.changeCount, dark.changeCount);
    const double brightGrey = greyAfterRefill();
    ASSERT_GE(brightGrey, 0);
    EXPECT_GT(brightGrey, darkGrey + 20) << darkGrey << " -> " << brightGrey;
    static_cast<QWidget*>(waterfall)->grab().save(
        QString::fromStdString((test::testOutputDir() / "video-gain-waterfall.png").string()));

    program.exit(startup::ExitKind::DontSaveSettings);
}

// Type 75 against the stand-in pinging all four subsystems: a zoom typed into the "Low
// Frequency" tab (display channel 2, display index 3) reaches that display's zoom on both
// linked sides, and the low-frequency waterfall redraws at it once the settings have been
// quiet for the views' quiet time.
TEST_F(PagesProgramTest, AZoomTypedOnTheLowFrequencyPageRedrawsItsWaterfallAfterTheQuietTime) {
    standin::SonarStandin sonar(
        {.model = {.sonarType = 42, .subsystems = {{0, true}, {20, true}, {21, true}, {22, true}}}});
    ASSERT_TRUE(sonar.start());
    writeStandinSettings(75, "QuorvaneLastGantor.Okg", sonar);
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    expectRealClassesWhereTheyExist(program);

    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(ControlPageId::ChannelLow));
    ASSERT_NE(page, nullptr);
    window->controlSheet()->setCurrentWidget(page);
    EXPECT_EQ(window->controlSheet()->tabText(window->controlSheet()->currentIndex()), "Low Frequency");
    // Display index 3, port side.
    auto* waterfall = dynamic_cast<WaterfallViewBase*>(program.displays()->views().at(ViewKind::SideScanWaterfall, 6));
    ASSERT_NE(waterfall, nullptr);
    DisplayState& state = program.displays()->document()->state();

    const standin::SeafloorScene seafloor(standin::SceneSettings{});
    standin::ScenePinger pinger(seafloor, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    for (uint8_t subsystem : {SubsystemSideScan0, SubsystemSideScan1, SubsystemSideScan2, SubsystemSubBottom})
        pinger.setPinging(subsystem, true, 100);
    int64_t now = 0;
    auto ping = [&] {
        pinger.step(now += 100);
        return true;
    };
    // Enough lines for the waterfall to have fitted itself to them.
    ASSERT_TRUE(waitProcessing([&] { return ping() && waterfall->engine().traceCount() >= 20; }, 60'000));
    ASSERT_TRUE(waitProcessing([&] { return ping() && waterfall->engine().traceCount() >= 30; }, 60'000));

    auto* zoom = qobject_cast<ui::ValueBox*>(page->control(477));
    ASSERT_NE(zoom, nullptr);
    enter(zoom, "200");
    EXPECT_EQ(zoom->text(), " 200.00");
    EXPECT_EQ(state.channels[3].zoom, (std::array<int32_t, 2>{200, 200}));
    EXPECT_EQ(state.channels[0].zoom, (std::array<int32_t, 2>{100, 100})) << "another display";
    const int64_t changed = state.lastChangeTime;
    const int64_t rebuilds = waterfall->rebuildCount();

    int64_t redrawnAt = 0;
    ASSERT_TRUE(waitProcessing(
        [&] {
            ping();
            if (waterfall->rebuildCount() == rebuilds) return false;
            redrawnAt = platform::clock().monotonicMs();
            return true;
        },
        60'000));
    EXPECT_GT(redrawnAt - changed, WaterfallViewBase::kQuietMs) << "not before the quiet time";
    EXPECT_EQ(dynamic_cast<WaterfallEngine&>(waterfall->engine()).state().zoom, 200);
    EXPECT_EQ(state.channels[3].zoom[0], 200) << "the view took the zoom and kept it";
    static_cast<QWidget*>(page)->grab().save(
        QString::fromStdString((test::testOutputDir() / "low-frequency-channel-page.png").string()));
    static_cast<QWidget*>(waterfall)->grab().save(
        QString::fromStdString((test::testOutputDir() / "low-frequency-waterfall-zoom-200.png").string()));

    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
