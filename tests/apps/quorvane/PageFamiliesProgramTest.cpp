// One system type of each page family in the whole program, without a sonar: every tab is its
// page class where one exists (the placeholder only where none does), each transmit tab is the
// class its slot names, and every tab refreshes once chosen and shows its lists whole; every
// page and the row of tabs fit the width of the default main window.

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <string>

#include "apps/quorvane/Program.h"
#include "common/settings/ScreenArrangement.h"
#include "core/app/SystemTypeTable.h"
#include "display/window/ControlPageWidget.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/ProgramPageFactory.h"
#include "pages/ThreeFrequencyPages.h"
#include "pages/proppageTransmit.h"
#include "pages/proppageTransmitMP.h"
#include "pages/proppageTransmitMardisC.h"
#include "pages/proppageTransmitMardisDF.h"
#include "pages/proppageTransmitSAS.h"
#include "pages/proppageTransmitSB.h"
#include "pages/proppageTransmitSBPP.h"
#include "pages/proppageTransmitVYR.h"
#include "pages/transmitDashelMPPropPage.h"
#include "pages/transmitMardisPropPage.h"
#include "pages/transmitTesmirPropPage.h"
#include "pages/transmitUlvainPropPage.h"
#include "platform/NativePath.h"
#include "tests/apps/quorvane/HarbourSurvey.h"
#include "tests/apps/quorvane/InFolderTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/TopsidePorts.h"
#include "tests/support/WholeTexts.h"

namespace qv {
namespace {

// Whether a transmit tab's page is the class its slot names.
bool isItsTransmitClass(ControlPageId id, ControlBarPage& page) {
    using P = ControlPageId;
    switch (id) {
        case P::Transmit: return dynamic_cast<proppageTransmit*>(&page) != nullptr;
        case P::TransmitMP: return dynamic_cast<proppageTransmitMP*>(&page) != nullptr;
        case P::TransmitVYR: return dynamic_cast<proppageTransmitVYR*>(&page) != nullptr;
        case P::TransmitMardis: return dynamic_cast<transmitMardisPropPage*>(&page) != nullptr;
        case P::TransmitMardisC: return dynamic_cast<proppageTransmitMardisC*>(&page) != nullptr;
        case P::TransmitMardisDF: return dynamic_cast<proppageTransmitMardisDF*>(&page) != nullptr;
        case P::TransmitDashelMP: return dynamic_cast<transmitDashelMPPropPage*>(&page) != nullptr;
        case P::TransmitSB: return dynamic_cast<proppageTransmitSB*>(&page) != nullptr;
        case P::TransmitSBPP: return dynamic_cast<proppageTransmitSBPP*>(&page) != nullptr;
        case P::TransmitSAS: return dynamic_cast<proppageTransmitSAS*>(&page) != nullptr;
        case P::TransmitWendrik3: return dynamic_cast<transmitWendrik_3PropPage*>(&page) != nullptr;
        case P::TransmitGantorB: return dynamic_cast<transmitGantorBPropPage*>(&page) != nullptr;
        case P::TransmitNemtor3: return dynamic_cast<transmitNemtor_3PropPage*>(&page) != nullptr;
        case P::TransmitUlvain: return dynamic_cast<transmitUlvainPropPage*>(&page) != nullptr;
        case P::TransmitTesmir: return dynamic_cast<transmitTesmirPropPage*>(&page) != nullptr;
        default: return true;
    }
}

// One system type of each page family started without a sonar (62, the survey edition, over a
// survey): every tab is its page class where one exists, each transmit tab the class of its
// slot, and each tab refreshes as the operator's choosing it does.
class PageFamiliesProgramTest : public test::InFolderTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        platform::setDriveRoot("");
        InFolderTest::TearDown();
    }
};

TEST_P(PageFamiliesProgramTest, EveryTabIsItsPageClass) {
    const int type = GetParam();
    tmp.write("systemType.ncf", std::to_string(type));
    if (type == 62) {
        test::makeHarbourSurvey(tmp, test::freeLoopbackPort());
    } else {
        std::string lastUsed(systemTypeRow(SystemType{type}).lastUsedName);
        if (!lastUsed.empty() && lastUsed.front() == '\\') lastUsed.erase(0, 1);
        tmp.write(lastUsed, "[Message]\nEnableNetworkIO=0\n" + test::topsidePortsAnyFree());
    }
    ui::ScriptedModalRunner dialogs;
    if (type == 62) test::continueLastSurvey(dialogs);
    Program program({.modalRunner = &dialogs});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run) << type;
    QTabWidget* sheet = program.displays()->window()->controlSheet();
    // The width the default main window (1100 pixels, with this platform's frame) gives the
    // pages beside the sheet's scroll bar: every page and the row of tabs fit it.
    const CMainFrame& frame = *program.mainFrame();
    const int room = settings::kMainFrameWidth - (frame.frameGeometry().width() - frame.geometry().width()) -
                     program.displays()->window()->controlSheetHolder()->verticalScrollBar()->sizeHint().width();
    sheet->resize(room, sheet->height());
    EXPECT_LE(sheet->tabBar()->sizeHint().width(), room) << type << ": the tabs";
    int transmitTabs = 0;
    for (int i = 0; i < sheet->count(); ++i) {
        auto* page = dynamic_cast<ControlPage*>(sheet->widget(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(dynamic_cast<ControlPageWidget*>(page) == nullptr, ProgramPageFactory::hasPageClass(page->id()))
            << type << " " << controlPageClass(page->id()).className;
        if (auto* form = dynamic_cast<ControlBarPageWidget*>(page)) {
            const bool transmit = controlPageClass(page->id()).kind == ControlPageKind::Transmit;
            transmitTabs += transmit ? 1 : 0;
            EXPECT_TRUE(isItsTransmitClass(page->id(), form->page())) << type << " " << controlPageClass(page->id()).className;
        }
        sheet->setCurrentIndex(i);
        page->refresh();
        EXPECT_LE(sheet->widget(i)->minimumSizeHint().width(), room) << type << " page \"" << sheet->tabText(i).toStdString() << "\"";
        test::expectWholeTexts(*sheet->widget(i),
                               std::to_string(type) + " page \"" + sheet->tabText(i).toStdString() + "\"", false);
    }
    EXPECT_GT(transmitTabs, 0) << type;
    program.exit(startup::ExitKind::DontSaveSettings);
}

INSTANTIATE_TEST_SUITE_P(OneTypePerFamily, PageFamiliesProgramTest,
                         ::testing::Values(1, 4, 12, 13, 18, 20, 22, 27, 41, 48, 54, 57, 62, 66, 69, 75));

}  // namespace
}  // namespace qv
