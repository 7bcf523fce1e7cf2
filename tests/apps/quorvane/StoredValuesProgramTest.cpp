// What the program stores it reads back unchanged and without a word: on each system type, every
// value box and slider of every control-bar page and every dialog the type opens, and every value
// box of the main window's toolbars, is set to one
// end of its range (an entry beyond it, bounded by the control's own rule, and then a step of
// its spin button further out), the program saves and starts again on what it saved, and no
// "Settings" message is shown and every control shows what it showed before. Then the same for
// the other end. One program per type: all controls in one run.
//
// And every pair of a control and the row of the numeric key table that bound the same value
// (both take it from one named range, common/settings/SettingRanges.h): the control takes each
// end of the row and refuses or bounds a number beyond it, with a word beside it; where the
// control's own range is narrower (another unit, another model), its ends lie within the row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/settings/NumericKeys.h"
#include "core/sonar/SubsystemConfig.h"
#include "core/sonarif/SonarIF.h"
#include "display/window/ControlPage.h"
#include "mainframe/MenuTable.h"
#include "mainframe/QuickControls.h"
#include "mainframe/WindowCommandTable.h"
#include "display/window/ControlPageId.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/DiskPageWidget.h"
#include "tests/support/MainFrameProbe.h"
#include "tests/apps/quorvane/SettingsBoundsFixture.h"
#include "ui/ValueBox.h"
#include "ui/ModelessConfigDialog.h"

namespace qv {
namespace {

// A window's widget of a control id.
using Widgets = std::function<QWidget*(int id)>;

// The texts of the boxes and the positions of the sliders, by window and control.
using Shown = std::map<std::string, std::string>;

// An entry past any range a control has: the control's rule bounds it to the range's end.
constexpr double kBeyond = 1e300;

// What the program does not store: each is back at its start value after the next start (the
// same-value check leaves them out; the "Settings" check does not). A control is named by a
// part of its tool tip, or by its window (the start of its name) and id.
struct RunTimeValue {
    const char* tip;
    const char* window;
    int control;
    const char* why;
};
constexpr RunTimeValue kRunTimeValues[] = {
    {"zoom factor", nullptr, 0, "the zoom of a format row is the display document's for the run, not saved"},
    {"lines per ping", nullptr, 0, "the lines per ping of a format row are the display document's, not saved"},
    {"Starboard Gain Offset", nullptr, 0, "the starboard gain offset is not saved and is 0 after every load"},
    {nullptr, "proppageTransmitSB", 1070, "a controlled sub-bottom slot is loaded at full power"},
    {nullptr, "advancedAUVControls", 1070, "a controlled sub-bottom slot is loaded at full power"},
    {nullptr, "BathymetricProcessing", 1460, "the angle gates are 100 degrees after every load"},
    {nullptr, "BathymetricProcessing", 1461, "the angle gates are 100 degrees after every load"},
    {nullptr, "BathymetricProcessing", 1592, "the range gates are half the swath after every load"},
    {nullptr, "BathymetricProcessing", 1593, "the range gates are half the swath after every load"},
    {nullptr, "BathymetricProcessingEngineering", 1475, "the manual TVG limit is 60 after every load"},
    {nullptr, "transmitUlvainPropPage", 1600, "the rate slider starts at 0 where the page shows it"},
};

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool runTimeValue(const std::string& window, const ui::FormModel& model, int id) {
    const std::string tip = lowerCase(model.toolTip(id).value_or(""));
    for (const RunTimeValue& v : kRunTimeValues) {
        if (v.tip ? tip.find(lowerCase(v.tip)) != std::string::npos : window.starts_with(v.window) && id == v.control)
            return true;
    }
    return false;
}

// A control and the row of the numeric key table for the value it stores.
enum class Fit {
    Equal,   // the control takes exactly the row's range
    Within,  // the control's own range (in its units) lies within the row's
};
struct Pair {
    int type;             // a model whose menus open the window
    const char* window;   // the window's name (a page's: its class and tab), or its start
    int control;
    const char* section;  // a section the row's pattern matches
    const char* key;
    const char* variant;
    double scale = 1;     // the control's units per stored unit
    Fit fit = Fit::Equal;
};

constexpr double kFeet = 3.28084, kYards = 1.0936133;

// One control of each kind and window that stores a value with a row of its own (controls of one
// window class that share their code, such as every gain row, stand for the others).
constexpr Pair kPairs[] = {
    {5, "ConfigAlerts", 1098, "Status", "AltitudeWarningLevel", ""},
    {5, "ConfigAlerts", 1099, "Status", "DepthWarningLevel", ""},
    {5, "ConfigAlerts", 1102, "Status", "MinDepthWarningLevel", ""},
    {5, "ConfigAlerts", 1100, "Status", "RollWarningLevel", ""},
    {5, "ConfigAlerts", 1101, "Status", "PitchWarningLevel", ""},
    {5, "HeaveSensorOffsets", 1725, "General", "HeaveSensorAftOffset", ""},
    {5, "HeaveSensorOffsets", 1726, "General", "HeaveSensorStarboardOffset", ""},
    {5, "LaybackConfiguration", 1249, "General", "CatenaryFactor", ""},
    {5, "LaybackConfiguration", 1250, "General", "ManualCableOut", ""},
    {5, "LaybackConfiguration", 1252, "General", "ManualDepth", ""},
    {5, "LaybackConfiguration", 1254, "Nav", "AftOffset", ""},
    {5, "LaybackConfiguration", 1255, "Nav", "StarboardOffset", ""},
    {5, "LaybackConfiguration", 1256, "Nav", "HeightOffset", ""},
    {5, "LaybackConfiguration", 1258, "General", "ManualLayback", ""},
    {5, "PropPageImageCaptureControlSingle", 1652, "ImageCapture0", "UnitsPerNewFile", ""},
    {5, "SB_MP_Config", 1719, "MultipingSB", "WatercolumnPerPing", ""},
    {5, "SB_MP_Config", 1720, "MultipingSB", "SBPerPing", ""},
    {5, "SB_MP_Config", 1721, "MultipingSB", "Hysteresis", ""},
    {5, "SB_RC_Config", 1728, "DisplayProcessing0", "rcCalValue", ""},
    {5, "SB_RC_Config", 1729, "DisplayProcessing0", "rcTimeConst", ""},
    {5, "configDisplaySB", 255, "General", "WaterSoundSpeed", ""},
    {5, "configDisplaySB", 255, "Motif", "WaterSoundSpeed", ""},
    {5, "configDisplaySB", 259, "General", "MarkNumber", ""},
    {5, "configPrintMP", 1225, "Print0", "BasePort", "data link only"},
    {5, "configRecordSBPP", 1083, "Storage", "MaxRecordSize", ""},
    {5, "configRecordSBPP", 1085, "Status", "MinDiskFree", "", 1, Fit::Within},
    {5, "configRecordSBPP", 1873, "Storage", "segyHeaveMaxMeters", ""},
    {5, "proppageBottomSB", 239, "DisplayProcessing0", "TrackThreshold", ""},
    {5, "proppageBottomSB", 241, "Bottom", "bottomIndicatorOffset", ""},
    {5, "proppageBottomSB", 247, "DisplayProcessing0", "Holdoff", ""},
    {5, "proppageDisplaySB", 215, "DisplayProcessing0", "TVG", ""},
    {5, "proppageDisplaySB", 217, "DisplayProcessing0", "TVGLimit", ""},
    {5, "proppageDisplaySB", 222, "DisplayProcessing0", "Compression", ""},
    {5, "proppageHeave", 227, "DisplayProcessing0", "HeaveTimeConst", ""},
    {5, "proppageMotifSB", 249, "Motif", "verticalGridSB", ""},
    {5, "proppageMotifSB", 251, "Motif", "horizontalGridSB", ""},
    {5, "proppagePrintControlGEO", 1007, "Print0", "Gain", ""},
    {5, "proppageTransmitSB", 258, "SBSonar0", "PingRate", ""},
    {5, "proppageTransmitSB", 262, "SBSonar0", "ADCDelay", ""},
    {5, "proppageTransmitSB", 264, "SBSonar0", "ADCDepth", ""},
    {5, "proppageTransmitSB", 1070, "SBSonar0_0", "PulsePower", ""},
    {18, "VKRSensorOffsets", 1479, "General", "arrayOffset", ""},
    {18, "VKRSensorOffsets", 1480, "General", "pressureSensorOffset", ""},
    {18, "configDisplayVYR", 255, "Motif", "WaterSoundSpeed", "", kFeet, Fit::Within},
    {18, "configDisplayVYR", 1091, "General", "ManualSpeed", ""},
    {18, "configDisplayVYR", 1093, "General", "ManualDepth", "", kFeet, Fit::Within},
    {18, "proppageBottomVYR", 241, "Bottom", "bottomIndicatorOffset", ""},
    {18, "proppageBottomVYR", 247, "DisplayProcessing2", "Holdoff", ""},
    {18, "proppageTransmitVYR", 258, "SBSonar1", "PingRate", "range", kYards, Fit::Within},
    {41, "BathymetricProcessingAdvanced", 1454, "Bathymetric", "MaxAltitude", ""},
    {41, "BathymetricProcessingAdvanced", 1455, "Bathymetric", "MinAltitude", ""},
    {41, "BathymetricProcessingAdvanced", 1456, "Bathymetric", "MaxSwath", ""},
    {41, "BathymetricProcessingAdvanced", 1457, "Bathymetric", "MinProcessingRange", ""},
    {41, "BathymetricProcessingAdvanced", 1458, "Bathymetric", "AmplitudeThreshold", ""},
    {41, "BathymetricProcessingAdvanced", 1459, "Bathymetric", "MinQualityFactor", "", 100},
    {41, "BathymetricProcessingAdvanced", 1462, "BathyBinning", "maxSwathGate", ""},
    {41, "BathymetricProcessingAdvanced", 1463, "Bathymetric", "AutoAmplitudeSensitivity", ""},
    {41, "BathymetricProcessingAdvanced", 1490, "Bathymetric", "SNRThreshold", ""},
    {41, "BathymetricProcessingAdvanced", 1577, "BathyBinning", "distanceBinSize", ""},
    {41, "BathymetricProcessingAdvanced", 1579, "BathyBinning", "angleBinSize", ""},
    {41, "BathymetricProcessingBasic", 1454, "Bathymetric", "MaxAltitude", ""},
    {41, "BathymetricProcessingEngineering", 1452, "Bathymetric", "MaxCrossTrackAverage", ""},
    {41, "BathymetricProcessingEngineering", 1476, "Bathymetric", "ShadowFilterSensitivity", ""},
    {41, "configDisplayUlvainA", 1087, "General", "ManualBottom", ""},
    {41, "configDisplayUlvainA", 1091, "General", "ManualSpeed", "", 1, Fit::Within},
    {41, "proppageBottomSS", 247, "DisplayProcessing2", "Holdoff", ""},
    {41, "proppageDisplay", 230, "DisplayProcessing3", "TVG", ""},
    {41, "proppageMotif", 249, "Motif", "verticalGridLow", ""},
    {41, "transmitUlvainPropPage", 1594, "SBSonar1", "PingRate", "range", 1, Fit::Within},
    {41, "PropPageImageCaptureControlDual", 1655, "ImageCapture2", "UnitsPerNewFile", ""},
    {75, "CNavOffsetsConfig", 1162, "Nav", "LonOffset", ""},
    {75, "CNavOffsetsConfig", 1163, "Nav", "LatOffset", ""},
    {75, "CNavOffsetsConfig", 1164, "Nav", "YOffset", ""},
    {75, "CNavOffsetsConfig", 1165, "Nav", "XOffset", ""},
    {75, "CNavOffsetsConfig", 1166, "Nav", "RollOffset", ""},
    {75, "CNavOffsetsConfig", 1167, "Nav", "PitchOffset", ""},
    {75, "CNavOffsetsConfig", 1168, "Nav", "HeadingOffset", ""},
    {75, "CNavOffsetsConfig", 1169, "Nav", "DepthOffset", ""},
    {75, "CNavOffsetsConfig", 1170, "Nav", "StarboardOffset", ""},
    {75, "CNavOffsetsConfig", 1171, "Nav", "AftOffset", ""},
    {75, "configDisplayGantor", 255, "General", "WaterSoundSpeed", ""},
    {75, "proppageBottomGantor", 239, "DisplayProcessing0", "TrackThreshold", ""},
    {75, "proppageSSChan", 217, "DisplayProcessing2", "TVGLimit", ""},
    {75, "proppageSSChan", 249, "Motif", "verticalGridLow", ""},
    {75, "transmitNemtor_3PropPage", 1606, "SBSonar3", "PingRate", "range", 1, Fit::Within},
    {75, "advancedAUVControls", 1070, "SBSonar0_0", "PulsePower", ""},
    {1, "ExternalDeviceControlDialog", 258, "Responder", "TriggerRate", ""},
    {1, "controlDialogs", 1070, "SBSonar1_0", "PulsePower", ""},
    {1, "controlDialogs", 1071, "SBSonar1_0", "ADCGain", ""},
    {1, "multiPulseCalibration", 1060, "SBSonar1", "CalibrationOffset", ""},
    {1, "multiPulseCalibration", 1061, "SBSonar1", "CalibrationRegion", ""},
    {1, "proppageTransmitMP", 258, "SBSonar1", "PingRate", "range", 1, Fit::Within},
    {1, "proppagePrintControlMP", 1007, "Print0", "Gain", ""},
    // Type 1 starts with a printer model that also opens a control link on the port above.
    {1, "configPrintMP", 1225, "Print0", "BasePort", "with control link"},
};

// What a model's settings hold besides the defaults for the pairs.
std::string pairSettings(int type) { return type == 1 ? "[Print0]\nType=7\n" : ""; }

class StoredValuesProgramTest : public SettingsBoundsProgramTest {
protected:
    // Calls visit(name, model, widgets) for every page and every dialog of the running program,
    // each loaded and refreshed first, widgets the window's control of an id; a dialog ends with
    // "Done" afterwards.
    template <class Visit>
    void eachForm(CMainFrame& frame, Visit&& visit) {
        QTabWidget* sheet = program_->displays()->window()->controlSheet();
        for (int i = 0; i < sheet->count(); ++i) {
            QWidget* tab = sheet->widget(i);
            ui::FormModel* model = nullptr;
            Widgets widgets;
            if (auto* form = dynamic_cast<ControlBarPageWidget*>(tab)) {
                model = &form->page();
                widgets = [form](int id) { return form->control(id); };
            } else if (auto* disk = dynamic_cast<DiskPageWidget*>(tab)) {
                model = &disk->page();
                widgets = [disk](int id) { return disk->control(id); };
            }
            auto* page = dynamic_cast<ControlPage*>(tab);
            if (model == nullptr || page == nullptr) continue;
            sheet->setCurrentIndex(i);
            page->loadSettings();
            page->refresh();
            visit(std::string(controlPageClass(page->id()).className) + " \"" + sheet->tabText(i).toStdString() + "\"",
                  *model, widgets);
            page->refresh();
        }
        ChildWindows& children = frame.children();
        for (const ChildRow row : windowsInTheMenus(type_)) {
            const ChildRowSpec& spec = childRowSpec(row);
            ASSERT_TRUE(children.toggle(row)) << spec.className;
            ui::ChildWindow* window = children.window(row);
            ASSERT_NE(window, nullptr) << spec.className;
            window->loadControls();
            window->refresh();
            if (auto* dialog = dynamic_cast<ui::ModelessConfigDialog*>(window))
                visit(std::string(spec.className), dialog->model(), [dialog](int id) { return dialog->control(id); });
            window->accept();  // "Done"
            MainFrameProbe::updateOnTick(frame);
            if (children.isOpen(row)) children.deleteChild(row);
        }
    }

    // The windows the type's menus open.
    static std::set<ChildRow> windowsInTheMenus(int type) {
        std::set<int> commands;
        auto collect = [&](const std::vector<MenuNode>& items, auto& self) -> void {
            for (const MenuNode& node : items) {
                if (node.isPopup()) self(node.children, self);
                else if (!node.isSeparator()) commands.insert(node.id);
            }
        };
        for (const MenuSpec& menu : menuBarFor(systemTypeRow(SystemType{type}).frameResource)) collect(menu.items, collect);
        std::set<ChildRow> rows;
        for (const WindowCommand& command : windowCommands()) {
            const bool opens = command.rule == WindowCommandRule::Toggle || command.rule == WindowCommandRule::PulseCalibration;
            if (!opens || !commands.contains(command.id)) continue;
            if (const std::optional<ChildRow> row = windowRowFor(command.id, {.systemType = SystemType{type}}))
                rows.insert(*row);
        }
        return rows;
    }

    // Every box and slider the operator can reach set to one end of its range.
    static void setToEnds(ui::FormModel& model, bool top) {
        std::vector<int> ids;
        for (const auto& [id, control] : model.controls()) ids.push_back(id);
        for (int id : ids) {
            const ui::FormControl* c = model.find(id);
            if (c == nullptr || !c->enabled || !c->visible) continue;
            if (c->kind == ui::ControlKind::Slider) {
                model.slide(id, static_cast<int>(top ? c->max : c->min));
            } else if (c->kind == ui::ControlKind::Box) {
                const double end = shownNumber(model.commitBox(id, top ? kBeyond : -kBeyond));
                // The spin button beside it one step further out (up reports a negative change),
                // where its step goes further than the box takes; where it does not, the box's
                // end stands.
                for (const auto& [spin, s] : model.controls()) {
                    if (s.kind != ui::ControlKind::Spin || s.buddy != id || !s.enabled || !s.visible) continue;
                    model.spin(spin, top ? -1 : 1);
                    const double stepped = shownNumber(model.find(id)->text);
                    if (top ? !(stepped > end) : !(stepped < end)) model.commitBox(id, top ? kBeyond : -kBeyond);
                }
            }
        }
    }

    static double shownNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

    static void read(const std::string& window, const ui::FormModel& model, Shown& shown) {
        for (const auto& [id, c] : model.controls()) {
            if (runTimeValue(window, model, id)) continue;
            const std::string key = window + " control " + std::to_string(id);
            if (c.kind == ui::ControlKind::Box) shown[key] = c.text;
            else if (c.kind == ui::ControlKind::Slider) shown[key] = std::to_string(c.value);
        }
    }

    Shown readAll(CMainFrame& frame) {
        Shown shown;
        eachForm(frame, [&](const std::string& window, ui::FormModel& model, const Widgets&) { read(window, model, shown); });
        // The toolbars show the values in force by their display rule (a box just committed
        // prints the entry its own way): everything shown is forgotten and printed again.
        MainFrameProbe::quickControls(frame).shown() = ToolbarShownValues{};
        MainFrameProbe::updateOnTick(frame);
        for (const auto& [id, box] : toolbarBoxes(frame)) shown["toolbar box " + std::to_string(id)] = box->text().toStdString();
        return shown;
    }

    // The toolbars' value boxes the operator can reach. The frequencies transmit, so that their
    // toolbars show their boxes (a start loads every slot switched off).
    std::vector<std::pair<int, ui::ValueBox*>> toolbarBoxes(CMainFrame& frame) {
        for (int slot : {1, 2}) program_->sonar()->changeSlot(slot, [](SubsystemConfig& c) { c.SonarOn = 1; });
        MainFrameProbe::updateOnTick(frame);
        std::vector<std::pair<int, ui::ValueBox*>> boxes;
        for (const auto& [id, box] : MainFrameProbe::toolbarBoxes(frame))
            if (box != nullptr && box->isVisibleTo(&frame) && box->isEnabled()) boxes.emplace_back(id, box);
        return boxes;
    }

    // Every toolbar box given an entry beyond one end, typed and committed as the operator does.
    void setToolbarToEnds(CMainFrame& frame, bool top) {
        for (const auto& [id, box] : toolbarBoxes(frame)) {
            box->setText(top ? "1e300" : "-1e300");
            box->setModified(true);
            box->commit();
        }
    }

    int type_ = 0;

    // A number entered into the control as the operator enters it (a text box: typed into its
    // window and committed); the word beside it, if any.
    static std::optional<std::string> enter(ui::FormModel& model, const Widgets& widgets, int id, double value) {
        const ui::FormControl* c = model.find(id);
        if (c->kind == ui::ControlKind::Edit) {
            char text[64];
            std::snprintf(text, sizeof text, "%.10g", value);
            auto* box = qobject_cast<QLineEdit*>(widgets(id));
            EXPECT_NE(box, nullptr);
            if (box) box->setText(QString::fromLatin1(text));
            model.commitText(id);
        } else {
            model.commitBox(id, value);
        }
        return model.entryNote(id);
    }

    static void checkPair(ui::FormModel& model, const Widgets& widgets, const Pair& pair) {
        SCOPED_TRACE(std::string(pair.window) + " control " + std::to_string(pair.control) + " and [" + pair.section +
                     "] " + pair.key);
        const settings::NumericKey* row = settings::findNumericKey(pair.section, pair.key, pair.variant);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->rule, settings::Outside::WholeType);
        const ui::FormControl* c = model.find(pair.control);
        ASSERT_NE(c, nullptr);
        const double lo = row->lo * pair.scale, hi = row->hi * pair.scale;
        if (pair.fit == Fit::Equal) {
            const bool whole = c->integer || row->type == settings::NumberType::Int;
            const double beyond = whole ? 1 : (hi - lo) * 1e-3;
            for (const double end : {lo, hi})
                EXPECT_EQ(enter(model, widgets, pair.control, end), std::nullopt) << "takes " << end;
            for (const double out : {lo - beyond, hi + beyond})
                EXPECT_NE(enter(model, widgets, pair.control, out), std::nullopt) << "says a word of " << out;
            return;
        }
        // The ends the control keeps of an entry past either side, read back as shown.
        const double slack = 1.0 / pair.scale;  // a shown value is rounded to whole units at most
        for (const double out : {-kBeyond, kBeyond}) {
            enter(model, widgets, pair.control, out);
            const double stored = shownNumber(model.find(pair.control)->text) / pair.scale;
            EXPECT_GE(stored, row->lo - slack) << "the lower end shown";
            EXPECT_LE(stored, row->hi + slack) << "the upper end shown";
        }
    }

    static std::vector<std::string> settingsMessages() {
        std::vector<std::string> texts;
        for (const auto& box : platform::MessageBoxService::instance().records())
            if (box.caption == "Settings") texts.push_back(box.text);
        return texts;
    }
};

class StoredValuesAtTheEnds : public StoredValuesProgramTest, public testing::WithParamInterface<int> {};

TEST_P(StoredValuesAtTheEnds, EveryControlAtEitherEndIsReadBackUnchangedAndWithoutAWord) {
    type_ = GetParam();
    // Reference gains as normalising leaves them, so the gains typed are stored apart from the
    // totals shown.
    std::string settings;
    for (int channel = 0; channel < 6; ++channel)
        settings += "[DisplayProcessing" + std::to_string(channel) + "]\nRefGain0=12.25\n";
    CMainFrame* frame = start(type_, settings);
    ASSERT_NE(frame, nullptr);
    for (const bool top : {false, true}) {
        SCOPED_TRACE(top ? "each control at its upper end" : "each control at its lower end");
        eachForm(*frame, [&](const std::string&, ui::FormModel& model, const Widgets&) { setToEnds(model, top); });
        setToolbarToEnds(*frame, top);
        const Shown before = readAll(*frame);
        ASSERT_FALSE(before.empty());
        program_->exit(startup::ExitKind::Close);  // saves to the last-used file
        program_.reset();
        platform::MessageBoxService::instance().clearRecords();
        frame = startAgain();
        ASSERT_NE(frame, nullptr);
        for (const std::string& text : settingsMessages()) ADD_FAILURE() << "told at the start: " << text;
        const Shown after = readAll(*frame);
        for (const auto& [control, text] : before) {
            const auto found = after.find(control);
            ASSERT_NE(found, after.end()) << control;
            if (found->second != text)
                ADD_FAILURE() << control << ": \"" << text << "\" before, \"" << found->second << "\" after the start";
        }
    }
    program_->exit(startup::ExitKind::DontSaveSettings);
    program_.reset();
}

// Every pair of a control and its row, on the models whose menus open the control's window.
TEST_F(StoredValuesProgramTest, EveryControlAndItsRowTakeTheSameRange) {
    std::set<int> types;
    for (const Pair& pair : kPairs) types.insert(pair.type);
    std::set<const Pair*> walked;
    for (const int type : types) {
        SCOPED_TRACE("type " + std::to_string(type));
        type_ = type;
        CMainFrame* frame = start(type, pairSettings(type));
        ASSERT_NE(frame, nullptr);
        eachForm(*frame, [&](const std::string& window, ui::FormModel& model, const Widgets& widgets) {
            for (const Pair& pair : kPairs) {
                if (pair.type != type || !window.starts_with(pair.window)) continue;
                checkPair(model, widgets, pair);
                walked.insert(&pair);
            }
        });
        program_->exit(startup::ExitKind::DontSaveSettings);
        program_.reset();
    }
    for (const Pair& pair : kPairs)
        EXPECT_TRUE(walked.contains(&pair)) << pair.window << " does not open on type " << pair.type;
}

INSTANTIATE_TEST_SUITE_P(Types, StoredValuesAtTheEnds, testing::Values(75, 5, 41, 18),
                         [](const testing::TestParamInfo<int>& info) { return "type" + std::to_string(info.param); });

}  // namespace
}  // namespace qv
