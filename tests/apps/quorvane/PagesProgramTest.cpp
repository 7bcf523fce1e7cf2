// The control bar's pages in the whole program, in-process against the sonar stand-in: every
// tab is its page class where one has been built, and a range typed on the transmit page of
// a two-frequency side-scan type reaches the sonar as one range command.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "core/sonar/NetworkSonarCommands.h"
#include "display/window/ControlPageWidget.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/ProgramPageFactory.h"
#include "pages/proppageTransmit.h"
#include "platform/MessageBoxService.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "ui/StepArrows.h"
#include "ui/ValueBox.h"

namespace qv {
namespace {

using standin::SonarPort;
using T = proppageTransmit;

class PagesProgramTest : public test::TempDirTest {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        platform::MessageBoxService::instance().clearRecords();
    }
    bool waitProcessing(const std::function<bool()>& cond) {
        return test::waitUntil([&] {
            QApplication::processEvents();
            return cond();
        });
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
            EXPECT_EQ(dynamic_cast<ControlBarPageWidget*>(page) != nullptr, ProgramPageFactory::hasPageClass(id))
                << controlPageClass(id).className;
            EXPECT_EQ(dynamic_cast<ControlPageWidget*>(page) != nullptr, !ProgramPageFactory::hasPageClass(id))
                << controlPageClass(id).className;
        }
    }

private:
    std::filesystem::path previous_;
};

TEST_F(PagesProgramTest, TheDemosTypeShowsThePageClassesBuiltSoFar) {
    tmp.write("systemType.ncf", "75");
    tmp.write("QuorvaneLastGantor.Okg", "[Message]\nEnableNetworkIO=0\n");
    Program program;
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    expectRealClassesWhereTheyExist(program);
    // Its Disk page is still the placeholder: the storage transport answers for it.
    EXPECT_NE(program.diskPage().page(), nullptr);
    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_EQ(program.diskPage().page(), nullptr);
}

TEST_F(PagesProgramTest, ARangeTypedOnTheTransmitPageReachesTheSonar) {
    standin::SonarStandin sonar({.model = {.sonarType = 1, .subsystems = {{0, true}, {20, true}, {21, true}}}});
    ASSERT_TRUE(sonar.start());
    tmp.write("systemType.ncf", "4");
    tmp.write("QuorvaneLastCalvex.Okg", "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.commandPort()) +
                                            "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" +
                                            std::to_string(sonar.dataPort()) + "\n");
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
    NetworkSonarCommands commands(program.network());
    auto marker = [&] { return sonar.receivedCount(SonarPort::Command, ExtendedStatusMessage); };
    // Everything the program posted so far has reached the sonar.
    auto drain = [&] {
        const size_t before = marker();
        commands.postSonarCommand(ExtendedStatusMessage, CommandGet, 99, 0, {});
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
    auto enter = [](ui::ValueBox* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    };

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
    SubsystemConfig c = program.sonar()->getSubsystemConfig(2);
    c.PingRate = 260;
    program.sonar()->setSubsystemConfig(c, 2);
    ASSERT_TRUE(waitProcessing([&] { return high->text() == "260"; }));
    qobject_cast<ui::StepArrows*>(page->control(T::HighSpin))->downArrow()->click();
    EXPECT_EQ(high->text(), "250");
    ASSERT_TRUE(drain());
    EXPECT_EQ(ranges(SubsystemSideScan1).back(), 250'000);

    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
