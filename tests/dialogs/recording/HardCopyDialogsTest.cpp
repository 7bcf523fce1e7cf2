// The printer and image capture configuration dialogs driven without their window, on the real
// hard-copy records.

#include <gtest/gtest.h>

#include "core/settings/GeneralSettings.h"
#include "dialogs/recording/HardCopyDialogs.h"
#include "display/store/DisplaySettings.h"
#include "recording/hardcopy/ImageCaptureSettings.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

namespace c = hardcopyctl;

class HardCopyDialogTest : public ::testing::Test {
protected:
    static void check(ui::FormModel& d, int id, int state) {
        d.enterState(id, state);
        d.click(id);
    }
    // Whether the last change went through applyState: it resets the text scales of the
    // edited record, applyFormat leaves them.
    void markScales() { printer.modifyEdited([](HardCopyFormat& f) { f.TextScaleAcross = 3; }); }
    bool stateApplied() const { return printer.edited().TextScaleAcross == 2; }

    test::ProgramBasics basics;
    COkarn2App& app = basics.app;
    GeneralSettings general{app};
    DisplaySettings store{app, general};
    PrinterSettings printer{app, store, general};
    ImageCaptureSettings capture{app, store, general, basics.clock};
};

// Every check box stores its field, the removal flags and the banner inverted, and hands the
// format over.
TEST_F(HardCopyDialogTest, PrinterChecksStoreTheirFieldsInvertedWhereTheyRemove) {
    ConfigPrintMP d(printer, SystemType{4});
    d.refresh();
    struct Row {
        int id;
        int32_t HardCopyFormat::* field;
        bool inverted;
    };
    const Row rows[] = {{c::kInvertGray, &HardCopyFormat::InvertGray, false},
                        {c::kSlantRange, &HardCopyFormat::GroundRange, false},
                        {c::kBanner, &HardCopyFormat::RemoveBanner, true},
                        {c::kDepthScale, &HardCopyFormat::DepthScaleRemoval, true},
                        {c::kDepthLabels, &HardCopyFormat::DepthLabelRemoval, true},
                        {c::kDepthBackground, &HardCopyFormat::DepthLabelBackground, false},
                        {c::kDepthInvert, &HardCopyFormat::DepthLabelText, false},
                        {c::kEvents, &HardCopyFormat::EventsActive, false},
                        {c::kAnnotation, &HardCopyFormat::Annotation, false},
                        {c::kEventNumber, &HardCopyFormat::EventLabel, false},
                        {c::kEventBackground, &HardCopyFormat::EventBackground, false},
                        {c::kAnnotationInvert, &HardCopyFormat::AnnotationText, false},
                        {c::kInvertPrint, &HardCopyFormat::InvertPrint, false},
                        {c::kReverseBanner, &HardCopyFormat::ReverseBanner, false}};
    for (const Row& r : rows) {
        for (int state : {1, 0}) {
            check(d, r.id, state);
            const int32_t expected = (state != 0) != r.inverted ? 1 : 0;
            EXPECT_EQ(printer.edited().*r.field, expected) << r.id << " " << state;
            EXPECT_EQ(printer.handedOver().*r.field, expected) << r.id << " handed over";
        }
    }
    EXPECT_FALSE(d.find(c::kSpeedCorrection)->visible);
}

TEST_F(HardCopyDialogTest, PrinterModelListAndReplication) {
    printer.modifyEdited([](HardCopyFormat& f) {
        f.Type = 3;
        f.Replication = 5;
    });
    ConfigPrintMP d(printer, SystemType{4});
    d.refresh();
    const ui::FormControl& models = *d.find(c::kPrinterModel);
    ASSERT_EQ(models.items.size(), 5u);
    EXPECT_EQ(models.items[4], " EPC 9206");
    EXPECT_EQ(models.itemCodes, (std::vector<int>{5, 12, 2, 9, 7}));
    EXPECT_EQ(models.value, -1) << "a Type no model has leaves no selection";
    EXPECT_EQ(d.find(c::kReplication)->value, 0) << "shows \"1\"";
    EXPECT_EQ(printer.edited().Replication, 1);
    EXPECT_EQ(printer.handedOver().Replication, 1) << "stored back at once";

    markScales();
    d.selectItem(c::kPrinterModel, 4);
    EXPECT_EQ(printer.edited().Type, 7);
    EXPECT_EQ(printer.handedOver().Type, 7);
    EXPECT_TRUE(stateApplied()) << "the worker reconnects";
    markScales();
    d.selectItem(c::kReplication, 2);
    EXPECT_EQ(printer.handedOver().Replication, 3);
    EXPECT_TRUE(stateApplied());

    // A change made elsewhere refills the list.
    printer.modifyEdited([](HardCopyFormat& f) { f.Type = 12; });
    d.refresh();
    EXPECT_EQ(d.find(c::kPrinterModel)->value, 1);
}

// The port takes 100 to 65000 (to 64999 for a model whose control link takes the port above);
// anything else is refused with a word beside the box, which shows the port in force again. The
// address takes a dotted IPv4 address or a name that resolves; anything else is refused the same
// way. The port or address in force typed again changes nothing: every change reconnects the
// printer and starts its banner anew.
TEST_F(HardCopyDialogTest, PrinterPortAndAddress) {
    printer.modifyEdited([](HardCopyFormat& f) {
        f.Type = 5;
        f.BasePort = 9100;
    });
    ConfigPrintMP d(printer, SystemType{4}, [](const std::string& name) { return name == "chart-printer"; });
    d.refresh();
    EXPECT_EQ(d.portText, " 9100");
    struct Case {
        int32_t type;
        const char* typed;
        int32_t stored;
        const char* shown;
        const char* refusal;  // the start of the word beside the box; null: none
        bool reconnects;
    };
    const Case cases[] = {
        {5, "70000", 9100, " 9100", "Outside 100 to 65000: the port in force is kept", false},
        {5, "abc", 9100, " 9100", ui::FormModel::kNotANumber, false},
        {5, "", 9100, " 9100", ui::FormModel::kNotANumber, false},
        {5, "99", 9100, " 9100", "Outside 100 to 65000", false},
        {5, "1e30", 9100, " 9100", "Outside 100 to 65000", false},
        {5, "100", 100, "  100", nullptr, true},
        {5, "499", 499, "  499", nullptr, true},
        {5, "65000", 65000, "65000", nullptr, true},
        {7, "65000", 9100, " 9100", "Outside 100 to 64999 (this printer also takes the port above)",
         false},
        {7, "64999", 64999, "64999", nullptr, true},
        {9, " 600", 600, "  600", nullptr, true},
        {5, "9.1e3", 9100, " 9100", nullptr, false},
        {5, "9100", 9100, " 9100", nullptr, false},
        {5, " 9100 ", 9100, " 9100", nullptr, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + " '" + k.typed + "'");
        printer.modifyEdited([&](HardCopyFormat& f) {
            f.Type = k.type;
            f.BasePort = 9100;
        });
        printer.applyState();
        d.refresh();
        markScales();
        d.enterText(c::kPort, k.typed);
        d.commitText(c::kPort);
        EXPECT_EQ(printer.edited().BasePort, k.stored);
        EXPECT_EQ(printer.handedOver().BasePort, k.stored);
        EXPECT_EQ(d.find(c::kPort)->text, k.shown) << "the port in force, not the refused text";
        EXPECT_EQ(stateApplied(), k.reconnects);
        const std::optional<std::string> note = d.entryNote(c::kPort);
        if (k.refusal)
            EXPECT_TRUE(note && note->starts_with(k.refusal)) << note.value_or("(none)");
        else
            EXPECT_EQ(note, std::nullopt);
    }
    // The next port taken takes the word back.
    d.enterText(c::kPort, "x");
    d.commitText(c::kPort);
    ASSERT_TRUE(d.entryNote(c::kPort));
    d.enterText(c::kPort, "9200");
    d.commitText(c::kPort);
    EXPECT_EQ(d.entryNote(c::kPort), std::nullopt);
    EXPECT_EQ(printer.handedOver().BasePort, 9200);

    d.enterText(c::kHostName, "10.0.0.7");
    d.commitText(c::kHostName);
    EXPECT_EQ(printer.handedOver().HostName, "10.0.0.7");
    // The same address again (Enter twice, or typed anew) does not reconnect the printer.
    markScales();
    d.commitText(c::kHostName);
    EXPECT_FALSE(stateApplied());
    d.enterText(c::kHostName, "10.0.0.8");
    d.commitText(c::kHostName);
    EXPECT_TRUE(stateApplied());
    EXPECT_EQ(printer.handedOver().HostName, "10.0.0.8");

    // A name is looked up off the window's thread: the box says it is being checked until a
    // refresh takes the answer.
    struct Address {
        const char* typed;
        const char* handedOver;
        bool refused;
        bool lookedUp;
    };
    const Address addresses[] = {
        {"no-such-printer", "10.0.0.8", true, true},
        {"300.1.2.3", "10.0.0.8", true, false},  // digits and dots, no dotted quad: no name either
        {"", "10.0.0.8", true, false},
        {"chart-printer", "chart-printer", false, true},
        {"10.0.0.9", "10.0.0.9", false, false},
    };
    for (const Address& a : addresses) {
        SCOPED_TRACE(std::string("'") + a.typed + "'");
        const std::string before = printer.handedOver().HostName;
        markScales();
        d.enterText(c::kHostName, a.typed);
        d.commitText(c::kHostName);
        const auto checking = [&] { return d.entryNote(c::kHostName).value_or("").starts_with("Checking the address"); };
        EXPECT_EQ(checking(), a.lookedUp);
        EXPECT_TRUE(test::waitUntil([&] {
            d.refresh();
            return !checking();
        }));
        EXPECT_EQ(printer.handedOver().HostName, a.handedOver);
        EXPECT_EQ(printer.edited().HostName, a.handedOver);
        EXPECT_EQ(stateApplied(), !a.refused);
        const std::optional<std::string> note = d.entryNote(c::kHostName);
        if (a.refused) {
            EXPECT_EQ(d.find(c::kHostName)->text, before) << "the address in force, not the refused text";
            EXPECT_TRUE(note && note->starts_with("Address \"" + std::string(a.typed) + "\" refused"))
                << note.value_or("(none)");
        } else {
            EXPECT_EQ(note, std::nullopt);
        }
    }
}

// A model with a control link opens the port above its base port too: chosen while the base
// port is the last one the socket layer opens (65000), the base port comes down to 64999 and
// the box shows it, so the control link does not land on 65001, which the socket refuses.
TEST_F(HardCopyDialogTest, PrinterModelWithAControlLinkKeepsItsNextPortUsable) {
    struct Case {
        int index;        // in the model list
        int32_t basePort; // before the choice
        int32_t stored;
        const char* shown;
    };
    const Case cases[] = {{2, 65000, 64999, "64999"}, {3, 65000, 64999, "64999"}, {4, 65000, 64999, "64999"},
                          {0, 65000, 65000, "65000"}, {1, 65000, 65000, "65000"}, {4, 64999, 64999, "64999"},
                          {2, 9100, 9100, " 9100"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        printer.modifyEdited([&](HardCopyFormat& f) {
            f.Type = 12;
            f.BasePort = k.basePort;
        });
        ConfigPrintMP d(printer, SystemType{4});
        d.refresh();
        d.selectItem(c::kPrinterModel, k.index);
        EXPECT_EQ(printer.edited().BasePort, k.stored);
        EXPECT_EQ(printer.handedOver().BasePort, k.stored);
        EXPECT_EQ(d.find(c::kPort)->text, k.shown);
        d.refresh();
        EXPECT_EQ(d.find(c::kPort)->text, k.shown) << "stays after the next refresh";
    }
}

TEST_F(HardCopyDialogTest, PrinterSlantRangeHiddenOnSubBottomTypes) {
    for (int type : {5, 48, 49, 64, 65, 68}) {
        ConfigPrintMP d(printer, SystemType{type});
        d.refresh();
        EXPECT_FALSE(d.find(c::kSlantRange)->visible) << type;
    }
    ConfigPrintMP sideScan(printer, SystemType{4});
    sideScan.refresh();
    EXPECT_TRUE(sideScan.find(c::kSlantRange)->visible);
}

TEST_F(HardCopyDialogTest, ImageCaptureChannels) {
    for (int channel = 0; channel < 6; ++channel) {
        ConfigImageCapture d(capture, channel);
        d.refresh();
        EXPECT_EQ(d.find(c::kSlantRange)->visible, channel >= 2 && channel <= 4) << channel;
        EXPECT_FALSE(d.find(c::kSpeedCorrection)->visible);
        EXPECT_EQ(d.find(c::kInvertPrint), nullptr);
        EXPECT_EQ(d.find(c::kBanner)->text, "Banner Active");
    }
    ConfigImageCapture wrong(capture, 9);
    EXPECT_EQ(wrong.channel(), 2);
    wrong.refresh();
    check(wrong, c::kDepthScale, 0);
    EXPECT_EQ(capture.edited(2).format.DepthScaleRemoval, 1);
    EXPECT_EQ(capture.edited(0).format.DepthScaleRemoval, 0);
    check(wrong, c::kBanner, 0);
    EXPECT_EQ(capture.edited(2).format.RemoveBanner, 1);
}

// "Banner Active" hands the channel's whole state to the capture worker, which closes the
// strip so far and starts the next one under the name in the edited record; the other checks
// hand over the format only.
TEST_F(HardCopyDialogTest, ImageCaptureBannerAppliesTheChannelState) {
    test::TempDir tmp;
    const std::string folder = tmp.path().string();
    capture.modifyEdited(3, [&](ImageCaptureChannelSettings& s) {
        s.Present = 1;
        s.FileName = "survey";
        s.FileDirecotry = folder;
    });
    capture.applyChannelFormat(3);
    capture.switchCapture(3, true);
    capture.start();
    ASSERT_TRUE(test::waitUntil([&] { return capture.getFileName(3) == folder + "\\surveyH.jpg"; }));

    capture.modifyEdited(3, [](ImageCaptureChannelSettings& s) { s.FileName = "banner"; });
    ConfigImageCapture d(capture, 3);
    d.refresh();
    check(d, c::kBanner, 0);
    EXPECT_EQ(capture.edited(3).format.RemoveBanner, 1);
    ASSERT_TRUE(test::waitUntil([&] { return capture.getFileName(3) == folder + "\\bannerH.jpg"; }))
        << capture.getFileName(3);
    capture.stop();
}

TEST_F(HardCopyDialogTest, ImageCaptureReplicationResetReachesTheWorker) {
    capture.modifyEdited(3, [](ImageCaptureChannelSettings& s) { s.format.Replication = 5; });
    capture.applyChannelFormat(3);
    ConfigImageCapture d(capture, 3);
    d.refresh();
    EXPECT_EQ(d.find(c::kReplication)->value, 0);
    EXPECT_EQ(capture.edited(3).format.Replication, 1);
    EXPECT_EQ(capture.replicationCount(3), 1);
    d.selectItem(c::kReplication, 3);
    EXPECT_EQ(capture.replicationCount(3), 4);
    // A change made elsewhere shows on the next pass.
    capture.modifyEdited(3, [](ImageCaptureChannelSettings& s) { s.format.InvertGray = 1; });
    d.refresh();
    EXPECT_EQ(d.find(c::kInvertGray)->value, 1);
}

TEST_F(HardCopyDialogTest, ToolTips) {
    ConfigPrintMP d(printer, SystemType{4});
    struct Row {
        int id;
        const char* text;
    };
    const Row rows[] = {{1, "Close this dialog"},
                        {c::kSlantRange, "Ground Range Corrected Data"},
                        {c::kPrinterModel, "Choose a Printer"},
                        {c::kReplication, "Select Width of each Ping in Pixels"},
                        {c::kReverseBanner, "Mirror the Banner"},
                        {c::kInvertPrint, "Swap Top and Bottom"},
                        {c::kDepthInvert, "Swap Light and Dark"},
                        {c::kPort, "Network Printer's Network Port"},
                        {c::kEventNumber, "Event Mark Numbers"},
                        {c::kSpeedCorrection, "missing toolTip: 1090"}};
    for (const Row& r : rows) EXPECT_EQ(d.toolTip(r.id), r.text) << r.id;
}

}  // namespace
}  // namespace qv
