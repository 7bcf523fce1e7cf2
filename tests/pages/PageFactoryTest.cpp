// The program's page factory in the displays window: the real page class in every slot that
// has one, the placeholder elsewhere (listed in one place), the Disk page attached while it
// exists, a page that cannot be made ending the program, and the tick refreshing only the
// tab the operator sees.

#include <gtest/gtest.h>

#include <QTabWidget>
#include <stdexcept>

#include "display/window/ControlPageWidget.h"
#include "display/window/DisplayWindow.h"
#include "display/store/DisplaySettings.h"
#include "pages/DiskPageWidget.h"
#include "pages/ProgramPageFactory.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "tests/support/ProgramBasics.h"
#include "pages/SignalPage.h"
#include "pages/proppageTransmit.h"
#include "platform/MessageBoxService.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using P = ControlPageId;

// Checks the page factory alone through its list of page classes, and then inside a window that it
// fills with tabs. The fixture gathers the services the pages work on; each test builds a factory
// from them and hands it to createPages(). Failures are read from the message box records, and
// successes from the tabs and the control bar. The list test wants both no placeholder left and a
// class for each id it names.
TEST(ProgramPageFactory, EverySlotHasItsPageClass) {
    EXPECT_EQ(ProgramPageFactory::placeholderSlots(), std::vector<P>{});
    for (P id : {P::Transmit, P::TransmitMP, P::TransmitVYR, P::TransmitMardis, P::TransmitMardisC,
                 P::TransmitMardisDF, P::TransmitDashelMP, P::Receive, P::ReceiveC, P::Display, P::DisplayThree,
                 P::DisplaySS, P::DisplaySB, P::DisplaySBPP, P::DisplayVYR, P::Playback, P::ImageCaptureSingle,
                 P::ImageCaptureDual, P::ImageCaptureWendrik3, P::NavFile, P::Motif, P::MotifSS, P::MotifSB,
                 P::Format, P::FormatThree, P::FormatSS, P::FormatSB, P::FormatSBPP, P::ChannelMotionTolerant,
                 P::ChannelLow, P::ChannelHigh, P::ChannelVeryHigh, P::SubBottomChannel, P::SubBottomChannel2,
                 P::TransmitSB, P::TransmitSBPP, P::TransmitSAS, P::TransmitWendrik3, P::TransmitGantorB,
                 P::TransmitNemtor3, P::TransmitUlvain, P::TransmitTesmir, P::BottomGantor, P::BottomSB,
                 P::BottomSBPP, P::BottomSS, P::BottomVYR, P::Heave, P::PrintControlGEO, P::PrintControlMP,
                 P::PrintControlSS})
        EXPECT_TRUE(ProgramPageFactory::hasPageClass(id)) << controlPageClass(id).className;
}

// The harness supplies the sonar side, and the constructor adds the objects the pages share.
// Services that a test wants changed or missing must be set before it builds its factory.
class FactoryWindowTest : public ::testing::Test {
protected:
    FactoryWindowTest() {
        // The message box service is one object for the whole program. Clearing it before and
        // after each test is what lets a test expect exactly one box.
        platform::MessageBoxService::instance().clearRecords();
        services = h.services();
        services.disk = &link;
        services.displaySettings = &store;
        services.capture = &capture;
        services.general = &basics.general;
        services.printer = &printer;
    }
    ~FactoryWindowTest() override { platform::MessageBoxService::instance().clearRecords(); }

    // The harness and the basics are both made for system type 4, the type each test then passes
    // to createPages().
    test::PageHarness h{4};
    test::ProgramBasics basics{{}, 4};
    DisplaySettings store{basics.app, basics.general};
    ImageCaptureSettings capture{basics.app, store, basics.general, basics.clock};
    PrinterSettings printer{basics.app, store, basics.general};
    // Belongs to the fixture and not to the window, so it can still be asked after the window has
    // gone.
    DiskPageLink link;
    PageServices services;
};

TEST_F(FactoryWindowTest, EveryTabIsItsClassWhereOneExistsAndTheDiskPageIsAttachedWhileItExists) {
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto window = std::make_unique<DisplayWindow>();
    ProgramPageFactory factory(services);
    ASSERT_TRUE(window->createPages(SystemType{4}, false, factory));
    QTabWidget* sheet = window->controlSheet();
    ASSERT_EQ(sheet->count(), 10);
    for (int i = 0; i < sheet->count(); ++i) {
        auto* page = dynamic_cast<ControlPage*>(sheet->widget(i));
        ASSERT_NE(page, nullptr);
        // ControlPageWidget is the placeholder, so a tab that is not one counts as real. This must
        // agree with what the factory says for the same id.
        const bool real = dynamic_cast<ControlPageWidget*>(page) == nullptr;
        EXPECT_EQ(real, ProgramPageFactory::hasPageClass(page->id())) << controlPageClass(page->id()).className;
    }
    EXPECT_EQ(sheet->tabText(0), "Transmit");
    EXPECT_EQ(sheet->widget(0)->objectName(), "proppageTransmit");
    auto* disk = dynamic_cast<DiskPageWidget*>(window->core().controlBar().page(P::Playback));
    ASSERT_NE(disk, nullptr);
    // The link points at the page inside the widget, not at the widget. It is set when the tab is
    // made and must be empty again once the window is destroyed, or its users would reach a page
    // that no longer exists.
    EXPECT_EQ(link.page(), &disk->page());
    window.reset();
    EXPECT_EQ(link.page(), nullptr) << "the Disk page went with the window";
}

TEST_F(FactoryWindowTest, APageThatCannotBeMadeEndsTheProgram) {
    DisplayWindow window;
    ProgramPageFactory factory(services);
    // Replaces the maker of this one slot; the others keep theirs. The exception stands for any
    // failure while a page is built.
    factory.setMaker(P::Receive, [](const ControlPageArgs&, const ControlPageContext&) -> std::unique_ptr<ControlPage> {
        throw std::bad_alloc();
    });
    // The exception must not leave createPages(): it becomes a false result and one fatal box. The
    // box is only recorded here, so the test runs on and can read the exit code.
    EXPECT_FALSE(window.createPages(SystemType{4}, false, factory));
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "System Error");
    EXPECT_EQ(boxes[0].text, "Property Page Creation Error");
    EXPECT_TRUE(boxes[0].fatal);
    EXPECT_EQ(boxes[0].exitCode, -1301);
}

// A transmit page without the sonar cannot send anything: it refuses to be made instead of
// failing at the first click.
TEST_F(FactoryWindowTest, ATransmitPageWithoutTheSonarEndsTheProgram) {
    // Taken away before the factory is built. No maker is replaced this time: the refusal comes
    // from the transmit page itself and ends in the same box.
    services.sonar = nullptr;
    DisplayWindow window;
    ProgramPageFactory factory(services);
    EXPECT_FALSE(window.createPages(SystemType{4}, false, factory));
    const auto boxes = platform::MessageBoxService::instance().records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Property Page Creation Error");
    EXPECT_TRUE(boxes[0].fatal);
}

TEST_F(FactoryWindowTest, OnlyTheTabTheOperatorSeesIsRefreshed) {
    h.sonar.slot(1).PingRate = 100;
    DisplayWindow window;
    ProgramPageFactory factory(services);
    ASSERT_TRUE(window.createPages(SystemType{4}, false, factory));
    window.resize(900, 300);
    // The window has to be on show, as isShown() below decides which tab gets refreshed.
    window.show();
    ControlBar& bar = window.core().controlBar();
    auto* transmit = dynamic_cast<ControlBarPageWidget*>(bar.page(P::Transmit));
    auto* receive = dynamic_cast<ControlBarPageWidget*>(bar.page(P::Receive));
    ASSERT_NE(transmit, nullptr);
    ASSERT_NE(receive, nullptr);
    // Both helpers look the control up and read it at each call, so they give the text on screen
    // at that moment.
    auto receiveLevel = [&] { return qobject_cast<QLabel*>(receive->control(SignalPage::LowPortLevel))->text(); };
    auto lowRange = [&] { return qobject_cast<ui::ValueBox*>(transmit->control(proppageTransmit::LowRange))->text(); };

    ASSERT_TRUE(transmit->isShown());
    // The level goes into the page and not onto the label, which takes it over only when that page
    // is refreshed.
    receive->page().setSignalLevel(321, 0);
    h.sonar.slot(1).PingRate = 200;
    bar.refreshShownPage(nullptr);
    // The transmit tab is in front, so it moves from 100 to 200, while the level given to the
    // receive tab stays off its label.
    EXPECT_EQ(lowRange(), "200");
    EXPECT_FALSE(receiveLevel().contains("321")) << "a hidden tab is not refreshed";

    window.controlSheet()->setCurrentWidget(receive);
    ASSERT_TRUE(receive->isShown());
    h.sonar.slot(1).PingRate = 300;
    bar.refreshShownPage(nullptr);
    // The level set while the tab was hidden was kept, and appears with the first refresh after
    // the tab comes to the front.
    EXPECT_EQ(receiveLevel(), "  321   ");
    // The sonar already holds 300, but the transmit tab is now the hidden one and keeps its last
    // text.
    EXPECT_EQ(lowRange(), "200");
}

}  // namespace
}  // namespace qv
