/*
 * Builds the menu bar of a frame resource by filtering one master template. menuBarFor looks the
 * resource up in kResources and walks kTemplate once, keeping an item only when carries finds its
 * id among the common commands, the resource's own list or its File commands. Order, pop-up
 * membership and default texts come from the template, so the order of ids inside a resource's
 * list has no effect, and a listed id without a template entry would not appear. Separators are
 * copied without a test and tidied afterwards, and menus left empty are removed. The tables are
 * constant, so calls share no changing state.
 */
#include "mainframe/MenuTable.h"

#include <algorithm>
#include <array>

#include "mainframe/CommandIds.h"

namespace qv {

namespace {

// One entry of the template: an item, a separator, or a pop-up with the items that follow up
// to its end marker. An item names its command's constant (mainframe/CommandIds.h), and so do
// the resources' lists below.
struct TemplateEntry {
    // A Menu has no end marker: it runs until the next Menu or the end of the template. A Popup
    // does need its PopupEnd, because only that entry moves the collected items into the menu.
    enum Kind { Item, Separator, Popup, PopupEnd, Menu };
    Kind kind;
    // Only an Item's id is read; the other kinds carry 0.
    int id = 0;
    std::string_view text;
    bool collapseSingle = false;  // a pop-up left with one item becomes that item, with this text
};

using E = TemplateEntry;

// clang-format off
constexpr TemplateEntry kTemplate[] = {
    {E::Menu, 0, "&File"},
    {E::Item, cmd::kLoadConfiguration, "&Load Configuration ..."},
    {E::Item, cmd::kSaveConfiguration, "&Save Configuration"},
    {E::Separator, 0, {}},
    {E::Item, cmd::kExit, "E&xit"},
    {E::Item, cmd::kExitSaveSettings, "E&xit / Save Settings"},
    {E::Item, cmd::kExitWithoutSaving, "Exit / &Don't Save Settings"},

    {E::Menu, 0, "&View"},
    {E::Item, cmd::kViewToolbar, "&Toolbar"},
    {E::Item, cmd::kViewStatusBar, "&Status Bar"},
    {E::Item, cmd::kControls, "&Controls"},
    {E::Item, cmd::kConnectionInformation, "&Connection Information"},
    {E::Item, cmd::kAuxiliarySensors, "Auxiliary &Sensors"},
    {E::Item, cmd::kDiagnosticInformation, "&Diagnostic Information"},
    {E::Separator, 0, {}},
    {E::Item, cmd::kCableCounter, "Cable Counter"},
    {E::Item, cmd::kAltitudeReadout, "&Altitude"},
    {E::Item, cmd::kIceClearanceReadout, "&Ice Clearance"},
    {E::Item, cmd::kDepthReadout, "&Depth"},
    {E::Item, cmd::kIceDraftReadout, "Ice Draft"},
    {E::Item, cmd::kWaterDepthReadout, "&Water Depth"},
    {E::Item, cmd::kPitchRollReadout, "&Pitch/Roll"},
    {E::Separator, 0, {}},
    {E::Item, cmd::kLowFrequencyWaterfall, "&Low Frequency Sidescan Waterfall"},
    {E::Item, cmd::kHighFrequencyWaterfall, "&High Frequency Sidescan Waterfall"},
    {E::Item, cmd::kVeryHighFrequencyWaterfall, "&Very High Frequency Sidescan Waterfall"},
    {E::Item, cmd::kMotionTolerantWaterfall, "&Motion Tolerant Sidescan Waterfall"},
    {E::Item, cmd::kSubBottomWaterfall, "&Sub-Bottom Waterfall"},
    {E::Separator, 0, {}},
    {E::Item, cmd::kResetWindows, "&Reset"},

    {E::Menu, 0, "&Configuration"},
    {E::Item, cmd::kDisplayConfiguration, "&Display"},
    {E::Item, cmd::kRecordConfiguration, "&Record"},
    {E::Item, cmd::kPrinterConfiguration, "&Printer"},
    {E::Item, cmd::kNmeaNavigation, "&NMEA Navigation"},
    {E::Item, cmd::kNavigationOutputs, "Navigation O&utputs"},
    {E::Item, cmd::kNavigationOffsets, "Navigation &Offsets"},
    {E::Item, cmd::kSensorPlacement, "Sensor Placement"},
    {E::Item, cmd::kLayback, "&Layback"},
    {E::Popup, 0, "Sonar &Setup"},
    {E::Item, cmd::kSonarPorts, "&Ports"},
    {E::Item, cmd::kHeaveSensor, "&Heave Sensor"},
    {E::Item, cmd::kOnePps, "&One PPS"},
    {E::Item, cmd::kHydrophoneSelection, "Hydrophone &Selection"},
    {E::PopupEnd, 0, {}},
    {E::Item, cmd::kNetwork, "Net&work"},
    {E::Item, cmd::kSerialPorts, "&Serial Ports"},
    {E::Item, cmd::kAlerts, "&Alerts"},
    {E::Item, cmd::kApps, "Quorvane Apps"},
    {E::Item, cmd::kSystemTimeSet, "S&ystem Time Set"},
    {E::Item, cmd::kTrigger, "&Trigger"},
    {E::Item, cmd::kHeaveSensorOffsets, "&Heave Sensor Offsets"},
    {E::Item, cmd::kMultipulse, "&Multipulse"},
    {E::Item, cmd::kReflectionCoefficient, "Reflection &Coefficient"},
    {E::Item, cmd::kMotionTolerantControl, "MotionTolerant Control"},
    {E::Separator, 0, {}},
    {E::Popup, 0, "&Image Capture", true},
    {E::Item, cmd::kImageCapture0, "Sub-&Bottom"},
    {E::Item, cmd::kImageCaptureSubBottom0, "Sub-Bottom &0"},
    {E::Item, cmd::kImageCaptureSubBottom1, "Sub-Bottom &1"},
    {E::Item, cmd::kImageCaptureSidescanLow, "Sidescan &Low"},
    {E::Item, cmd::kImageCaptureSidescanHigh, "Sidescan &High"},
    {E::Item, cmd::kImageCaptureSidescanVeryHigh, "Sidescan &Very High"},
    {E::Item, cmd::kImageCaptureMotionTolerant, "&Motion Tolerant Sidescan"},
    {E::PopupEnd, 0, {}},
    {E::Item, cmd::kImageCapture, "&Image Capture"},
    {E::Separator, 0, {}},
    {E::Item, cmd::kAdvancedSonarControls, "&Advanced Sonar Controls"},
    {E::Item, cmd::kAdvancedControlsA, "&Advanced Sonar Controls"},
    {E::Item, cmd::kAdvancedControlsB, "&Advanced Sonar Controls"},
    {E::Item, cmd::kExternalDeviceControls, "External Device Controls"},
    {E::Item, cmd::kMultiPulseCalibration, "&MultiPulse Calibration"},

    {E::Menu, 0, "&Bathymetry"},
    {E::Item, cmd::kBathyBasicControls, "Basic &Controls"},
    {E::Item, cmd::kBathyAdvancedControls, "&Advanced Controls"},
    {E::Item, cmd::kBathyEngineeringControls, "&Engineering Controls"},
    {E::Separator, 0, {}},
    {E::Item, cmd::kBathymetryDisplay, "Bathymetry &Display"},
    {E::Item, cmd::kBinnedDataDisplay, "Binned Data Display"},
    {E::Item, cmd::kSeafloorDisplay, "&Seafloor Display"},

    {E::Menu, 0, "&Help"},
    {E::Item, cmd::kAbout, "&About Quorvane..."},
};

// Every menu carries these, the survey edition's File menu aside.
constexpr int kCommon[] = {cmd::kViewToolbar, cmd::kViewStatusBar, cmd::kControls, cmd::kResetWindows, cmd::kAbout};
// kExit is left out here, so these resources offer the two exits that name what happens to the
// settings, and not the plain one.
constexpr int kFileCommands[] = {cmd::kLoadConfiguration, cmd::kSaveConfiguration, cmd::kExitSaveSettings,
                                   cmd::kExitWithoutSaving};
// The template's File menu has a separator ahead of kExit. With the load and save items gone it
// would come first, so tidySeparators drops it and "E&xit" stands alone.
constexpr int kSurveyFileCommands[] = {cmd::kExit};

// The commands each frame resource's menus carry besides the common ones, from the systems
// types that load it.
struct ResourceMenu {
    // The key that findResource compares with the number given to menuBarFor.
    int resource;
    bool surveyFile;  // "E&xit" only: no configuration load or save
    // A view, not a copy: the list it refers to has to be a static array like those below.
    std::span<const int> commands;
    // Pairs of command id and replacement text; an empty span leaves the template's texts as they
    // are.
    std::span<const std::pair<int, std::string_view>> texts;  // texts other than the template's
};

// The only list with kAdvancedSonarControls. The template has three entries with the text
// "&Advanced Sonar Controls" under different ids, and a list names at most one of them; naming two
// would show the same text twice in the Configuration menu.
constexpr int k147[] = {
    cmd::kMultiPulseCalibration, cmd::kAdvancedSonarControls, cmd::kDisplayConfiguration,
    cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls, cmd::kCableCounter,
    cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture,
};
// kImageCapture0 is the only image capture command here, so the pop-up collapses: the menu shows
// one item with the pop-up's text "&Image Capture" and the id kImageCapture0, and the text
// "Sub-&Bottom" is not seen.
constexpr int k148[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kTrigger,
    cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kApps, cmd::kCableCounter, cmd::kAltitudeReadout,
    cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration, cmd::kNavigationOutputs,
    cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kSonarPorts,
    cmd::kImageCapture0, cmd::kMultipulse, cmd::kReflectionCoefficient, cmd::kHeaveSensorOffsets,
    cmd::kHeaveSensor,
};
// Two sub-bottom captures are listed, so "&Image Capture" stays a pop-up with both. "Sonar &Setup"
// holds the ports and the hydrophone selection.
constexpr int k155[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kTrigger,
    cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kApps, cmd::kExternalDeviceControls, cmd::kCableCounter,
    cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kHydrophoneSelection, cmd::kSonarPorts, cmd::kMultipulse, cmd::kReflectionCoefficient,
    cmd::kHeaveSensorOffsets, cmd::kImageCaptureSubBottom0, cmd::kImageCaptureSubBottom1,
};
// The list names the high sidescan capture before the low one, yet the pop-up shows low first, as
// the template does.
constexpr int k170[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA, cmd::kPrinterConfiguration,
    cmd::kTrigger, cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kApps,
    cmd::kExternalDeviceControls, cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts,
    cmd::kLayback, cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout,
    cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kSystemTimeSet, cmd::kSonarPorts,
    cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow, cmd::kHeaveSensor, cmd::kOnePps,
};
// None of the "Sonar &Setup" commands is listed, so that pop-up ends up empty and is left out.
// Nothing follows the Configuration menu's last separator either, so that is removed too.
constexpr int k172[] = {
    cmd::kDisplayConfiguration, cmd::kPrinterConfiguration, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kApps, cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kLayback,
    cmd::kRecordConfiguration, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kImageCapture0, cmd::kMultipulse, cmd::kReflectionCoefficient,
};
// The commands of 148 plus the hydrophone selection and One PPS, which fills all four places of
// "Sonar &Setup". The single image capture command collapses here as well.
constexpr int k174[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kTrigger,
    cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kApps, cmd::kCableCounter, cmd::kAltitudeReadout,
    cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration, cmd::kNavigationOutputs,
    cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kHydrophoneSelection,
    cmd::kSonarPorts, cmd::kImageCapture0, cmd::kMultipulse, cmd::kReflectionCoefficient,
    cmd::kHeaveSensorOffsets, cmd::kHeaveSensor, cmd::kOnePps,
};
// Carries neither connection nor diagnostic information, so the first group of the View menu
// consists of the three common items alone.
constexpr int k179[] = {
    cmd::kDisplayConfiguration, cmd::kPrinterConfiguration, cmd::kNavigationOffsets, cmd::kApps,
    cmd::kAltitudeReadout, cmd::kLayback, cmd::kRecordConfiguration, cmd::kDepthReadout,
    cmd::kPitchRollReadout, cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
};
// The commands of 170 without the heave sensor and One PPS. "Sonar &Setup" is left with "&Ports"
// only but stays a pop-up, because its template entry does not set collapseSingle.
constexpr int k182[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA, cmd::kPrinterConfiguration,
    cmd::kTrigger, cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kApps,
    cmd::kExternalDeviceControls, cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts,
    cmd::kLayback, cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout,
    cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kSystemTimeSet, cmd::kSonarPorts,
    cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
};
// Uses kImageCapture, the plain item that the template places right after the image capture
// pop-up. No list combines it with a command from that pop-up; doing so would give two entries
// named "&Image Capture".
constexpr int k289[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kTrigger,
    cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kAdvancedControlsB, cmd::kApps,
    cmd::kExternalDeviceControls, cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts,
    cmd::kLayback, cmd::kRecordConfiguration, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture,
};
// The commands of 182 plus the multipulse calibration, which the template puts last in the
// Configuration menu.
constexpr int k301[] = {
    cmd::kMultiPulseCalibration, cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA,
    cmd::kPrinterConfiguration, cmd::kTrigger, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls, cmd::kCableCounter,
    cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
};
// The only list with the ice draft, ice clearance and water depth readouts and the sensor
// placement. It has no "Sonar &Setup" command, so that pop-up is left out.
constexpr int k334[] = {
    cmd::kDisplayConfiguration, cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kAdvancedControlsB,
    cmd::kRecordConfiguration, cmd::kDepthReadout, cmd::kIceDraftReadout, cmd::kSensorPlacement,
    cmd::kWaterDepthReadout, cmd::kSystemTimeSet, cmd::kImageCapture, cmd::kIceClearanceReadout,
};
// The commands of 301 plus the heave sensor and One PPS, so "Sonar &Setup" has three items instead
// of one.
constexpr int k363[] = {
    cmd::kMultiPulseCalibration, cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA,
    cmd::kPrinterConfiguration, cmd::kTrigger, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls, cmd::kCableCounter,
    cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
    cmd::kHeaveSensor, cmd::kOnePps,
};
// Holds the same commands as 301, so both resources get the same menu bar. They are separate
// lists, and a change to one does not reach the other.
constexpr int k365[] = {
    cmd::kMultiPulseCalibration, cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA,
    cmd::kPrinterConfiguration, cmd::kTrigger, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls, cmd::kCableCounter,
    cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
};
// Neither image capture nor any item after it is listed, so the Configuration menu's template
// leaves two separators at its end. tidySeparators skips the second as a repeat and then removes
// the first as the last entry.
constexpr int k379[] = {
    cmd::kNmeaNavigation, cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kSerialPorts, cmd::kDepthReadout,
    cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kSystemTimeSet, cmd::kSonarPorts,
    cmd::kHeaveSensor, cmd::kOnePps,
};
// Carries bathymetry commands, which is what keeps the "&Bathymetry" menu on the bar; no separate
// flag controls that menu.
constexpr int k385[] = {
    cmd::kMultiPulseCalibration, cmd::kDisplayConfiguration, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kAdvancedControlsB, cmd::kApps, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kBathyBasicControls, cmd::kBathyEngineeringControls, cmd::kBathymetryDisplay,
    cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture, cmd::kHeaveSensor, cmd::kOnePps,
    cmd::kMotionTolerantControl, cmd::kMotionTolerantWaterfall,
};
// The commands of 385 without the multipulse calibration.
constexpr int k395[] = {
    cmd::kDisplayConfiguration, cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kAdvancedControlsB,
    cmd::kApps, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kRecordConfiguration, cmd::kNavigationOutputs,
    cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kBathyBasicControls,
    cmd::kBathyEngineeringControls, cmd::kBathymetryDisplay, cmd::kBathyAdvancedControls,
    cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay, cmd::kSystemTimeSet,
    cmd::kSonarPorts, cmd::kImageCapture, cmd::kHeaveSensor, cmd::kOnePps, cmd::kMotionTolerantControl,
    cmd::kMotionTolerantWaterfall,
};
// Differs from 395 in three ways: kAdvancedControlsA replaces kAdvancedControlsB, the trigger is
// added, and the low and high sidescan captures replace the plain image capture item.
constexpr int k406[] = {
    cmd::kDisplayConfiguration, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kApps, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kBathyBasicControls, cmd::kBathyEngineeringControls, cmd::kBathymetryDisplay,
    cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
    cmd::kHeaveSensor, cmd::kOnePps, cmd::kMotionTolerantControl, cmd::kMotionTolerantWaterfall,
};
// The commands of 406 plus the other four waterfalls and three more captures. The View menu then
// has all five waterfalls, and the image capture pop-up has five items: sub-bottom, low, high,
// very high and motion tolerant.
constexpr int k407[] = {
    cmd::kDisplayConfiguration, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kApps, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kBathyBasicControls, cmd::kBathyEngineeringControls, cmd::kBathymetryDisplay,
    cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay,
    cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture0, cmd::kImageCaptureSidescanHigh,
    cmd::kImageCaptureSidescanLow, cmd::kHeaveSensor, cmd::kOnePps, cmd::kMotionTolerantControl,
    cmd::kHighFrequencyWaterfall, cmd::kVeryHighFrequencyWaterfall, cmd::kMotionTolerantWaterfall,
    cmd::kLowFrequencyWaterfall, cmd::kSubBottomWaterfall, cmd::kImageCaptureSidescanVeryHigh,
    cmd::kImageCaptureMotionTolerant,
};
// The commands of 406 plus the hydrophone selection, shown with the template's text, unlike in
// 436.
constexpr int k418[] = {
    cmd::kDisplayConfiguration, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kApps, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kRecordConfiguration,
    cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation,
    cmd::kBathyBasicControls, cmd::kBathyEngineeringControls, cmd::kBathymetryDisplay,
    cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay,
    cmd::kSystemTimeSet, cmd::kHydrophoneSelection, cmd::kSonarPorts, cmd::kImageCaptureSidescanHigh,
    cmd::kImageCaptureSidescanLow, cmd::kHeaveSensor, cmd::kOnePps, cmd::kMotionTolerantControl,
    cmd::kMotionTolerantWaterfall,
};
// Has no readouts and no waterfalls, so three View separators meet ahead of "&Reset" and shrink to
// one. The Bathymetry menu has its three control items but no display, so the separator after them
// is removed.
constexpr int k436[] = {
    cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork, cmd::kDiagnosticInformation,
    cmd::kRecordConfiguration, cmd::kConnectionInformation, cmd::kBathyBasicControls,
    cmd::kBathyEngineeringControls, cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors,
    cmd::kHydrophoneSelection, cmd::kSonarPorts, cmd::kHeaveSensor, cmd::kOnePps,
};
// Lists the binned data and seafloor displays but not kBathymetryDisplay; the Bathymetry separator
// stays because items remain on both sides of it. No "Sonar &Setup" command is listed.
constexpr int k438[] = {
    cmd::kDisplayConfiguration, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kApps, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts,
    cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kBathyBasicControls, cmd::kBathyEngineeringControls,
    cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay,
    cmd::kSystemTimeSet, cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow,
};
// All six Bathymetry items but no image capture, so the two separators around the capture entries
// meet and only one is kept, ahead of the advanced controls.
constexpr int k440[] = {
    cmd::kDisplayConfiguration, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kRecordConfiguration,
    cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kBathyBasicControls,
    cmd::kBathyEngineeringControls, cmd::kBathymetryDisplay, cmd::kBathyAdvancedControls,
    cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay, cmd::kSeafloorDisplay, cmd::kSystemTimeSet,
    cmd::kSonarPorts, cmd::kHeaveSensor, cmd::kOnePps,
};
// The one resource with surveyFile set, so its File menu comes from kSurveyFileCommands.
constexpr int k447[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kDiagnosticInformation,
    cmd::kExternalDeviceControls, cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts,
    cmd::kLayback, cmd::kRecordConfiguration, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kSonarPorts,
};
// The commands of 182 without the printer and the two sidescan captures.
constexpr int k488[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls,
    cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback,
    cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kSystemTimeSet, cmd::kSonarPorts,
};
// The commands of 488 plus four captures, four waterfalls, the reflection coefficient, the heave
// sensor and One PPS. The motion tolerant waterfall and capture are not among them.
constexpr int k493[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls,
    cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback,
    cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture0,
    cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow, cmd::kReflectionCoefficient,
    cmd::kHeaveSensor, cmd::kOnePps, cmd::kHighFrequencyWaterfall, cmd::kVeryHighFrequencyWaterfall,
    cmd::kLowFrequencyWaterfall, cmd::kSubBottomWaterfall, cmd::kImageCaptureSidescanVeryHigh,
};
// The commands of 493 plus the six Bathymetry items, the auxiliary sensors, and the motion
// tolerant control, waterfall and capture.
constexpr int k498[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls,
    cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback,
    cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kBathyBasicControls, cmd::kBathyEngineeringControls,
    cmd::kBathymetryDisplay, cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay,
    cmd::kSeafloorDisplay, cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture0,
    cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow, cmd::kReflectionCoefficient,
    cmd::kHeaveSensor, cmd::kOnePps, cmd::kMotionTolerantControl, cmd::kHighFrequencyWaterfall,
    cmd::kVeryHighFrequencyWaterfall, cmd::kMotionTolerantWaterfall, cmd::kLowFrequencyWaterfall,
    cmd::kSubBottomWaterfall, cmd::kImageCaptureSidescanVeryHigh, cmd::kImageCaptureMotionTolerant,
};
// The heave sensor appears under two ids: kHeaveSensor goes into "Sonar &Setup", while
// kHeaveSensorOffsets is an item of the Configuration menu itself. Either can be listed without
// the other.
constexpr int k1671[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kTrigger,
    cmd::kNetwork, cmd::kDiagnosticInformation, cmd::kApps, cmd::kCableCounter, cmd::kAltitudeReadout,
    cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback, cmd::kRecordConfiguration, cmd::kNavigationOutputs,
    cmd::kDepthReadout, cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kSonarPorts,
    cmd::kHeaveSensorOffsets, cmd::kHeaveSensor, cmd::kOnePps, cmd::kImageCaptureSubBottom0,
    cmd::kImageCaptureSubBottom1,
};
// The commands of 1671 without the trigger, the apps, the sonar ports, the heave sensor and One
// PPS. With the last three gone "Sonar &Setup" is empty and left out, though the heave sensor
// offsets remain.
constexpr int k1683[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kPrinterConfiguration, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts,
    cmd::kLayback, cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout,
    cmd::kPitchRollReadout, cmd::kConnectionInformation, cmd::kHeaveSensorOffsets,
    cmd::kImageCaptureSubBottom0, cmd::kImageCaptureSubBottom1,
};
// Holds the same commands as 498, again as a list of its own that has to be changed separately.
constexpr int k1684[] = {
    cmd::kDisplayConfiguration, cmd::kNmeaNavigation, cmd::kAdvancedControlsA, cmd::kTrigger, cmd::kNetwork,
    cmd::kDiagnosticInformation, cmd::kNavigationOffsets, cmd::kApps, cmd::kExternalDeviceControls,
    cmd::kCableCounter, cmd::kAltitudeReadout, cmd::kAlerts, cmd::kSerialPorts, cmd::kLayback,
    cmd::kRecordConfiguration, cmd::kNavigationOutputs, cmd::kDepthReadout, cmd::kPitchRollReadout,
    cmd::kConnectionInformation, cmd::kBathyBasicControls, cmd::kBathyEngineeringControls,
    cmd::kBathymetryDisplay, cmd::kBathyAdvancedControls, cmd::kAuxiliarySensors, cmd::kBinnedDataDisplay,
    cmd::kSeafloorDisplay, cmd::kSystemTimeSet, cmd::kSonarPorts, cmd::kImageCapture0,
    cmd::kImageCaptureSidescanHigh, cmd::kImageCaptureSidescanLow, cmd::kReflectionCoefficient,
    cmd::kHeaveSensor, cmd::kOnePps, cmd::kMotionTolerantControl, cmd::kHighFrequencyWaterfall,
    cmd::kVeryHighFrequencyWaterfall, cmd::kMotionTolerantWaterfall, cmd::kLowFrequencyWaterfall,
    cmd::kSubBottomWaterfall, cmd::kImageCaptureSidescanVeryHigh, cmd::kImageCaptureMotionTolerant,
};

// The vehicle's three frequencies choose a frequency, not a hydrophone array.
constexpr std::pair<int, std::string_view> kVehicleTexts[] = {{cmd::kHydrophoneSelection, "&Frequency Selection"}};

// Ties each resource number to its list. A list without a row here has no effect, and a number
// without a row gives an empty menu bar. Only 447 sets the survey File menu, and only 436 replaces
// a text.
constexpr ResourceMenu kResources[] = {
    {147, false, k147, {}},   {148, false, k148, {}},   {155, false, k155, {}},
    {170, false, k170, {}},   {172, false, k172, {}},   {174, false, k174, {}},
    {179, false, k179, {}},   {182, false, k182, {}},   {289, false, k289, {}},
    {301, false, k301, {}},   {334, false, k334, {}},   {363, false, k363, {}},
    {365, false, k365, {}},   {379, false, k379, {}},   {385, false, k385, {}},
    {395, false, k395, {}},   {406, false, k406, {}},   {407, false, k407, {}},
    {418, false, k418, {}},   {436, false, k436, kVehicleTexts},
    {438, false, k438, {}},   {440, false, k440, {}},   {447, true, k447, {}},
    {488, false, k488, {}},   {493, false, k493, {}},   {498, false, k498, {}},
    {1671, false, k1671, {}}, {1683, false, k1683, {}}, {1684, false, k1684, {}},
};
// clang-format on

const ResourceMenu* findResource(int resource) {
    // The numbers in the table are distinct, so the first match is the only one. The returned
    // pointer refers to the constant table and stays valid.
    for (const ResourceMenu& r : kResources)
        if (r.resource == resource) return &r;
    return nullptr;
}

bool carries(const ResourceMenu& r, int id) {
    // A linear search is enough for lists of a few dozen ids, and it lets them stay unsorted.
    const auto has = [id](std::span<const int> ids) { return std::ranges::find(ids, id) != ids.end(); };
    if (has(kCommon) || has(r.commands)) return true;
    // Exactly one of the two File sets applies. A File command is therefore not written into a
    // resource's list, where it would show whatever surveyFile says.
    return r.surveyFile ? has(kSurveyFileCommands) : has(kFileCommands);
}

std::string textOf(const ResourceMenu& r, const TemplateEntry& e) {
    // For resource 436, kHydrophoneSelection finds its pair and becomes "&Frequency Selection";
    // other ids fall through to the template's text.
    for (const auto& [id, text] : r.texts)
        if (id == e.id) return std::string(text);
    return std::string(e.text);
}

// Separators only between items: none first, last or twice in a row.
void tidySeparators(std::vector<MenuNode>& items) {
    // Collects into a second vector, so that out.back() is the last entry really kept and not
    // merely the previous one in the input. For separator, A, separator, separator, B, separator
    // the loop keeps A, separator, B, separator, and the trimming after it leaves A, separator, B.
    std::vector<MenuNode> out;
    for (MenuNode& n : items) {
        // The out.empty() test has to come first, since back() on an empty vector is undefined.
        if (n.isSeparator() && (out.empty() || out.back().isSeparator())) continue;
        out.push_back(std::move(n));
    }
    while (!out.empty() && out.back().isSeparator()) out.pop_back();
    // The entries were moved out one by one, so the old vector holds only leftovers and is
    // replaced whole.
    items = std::move(out);
}

}  // namespace

std::vector<MenuSpec> menuBarFor(int frameResource) {
    const ResourceMenu* r = findResource(frameResource);
    // An unknown resource gives an empty bar, not an error.
    if (!r) return {};
    std::vector<MenuSpec> bar;
    // One pop-up is collected at a time, so the template cannot nest them: a second Popup before
    // the PopupEnd would overwrite the first.
    MenuNode popup;
    bool inPopup = false;
    bool collapse = false;
    for (const TemplateEntry& e : kTemplate) {
        // Chosen again for each entry, because adding a menu to bar may move its elements and make
        // an earlier pointer invalid. It is null until the first Menu, and items or separators met
        // then are ignored.
        std::vector<MenuNode>* into = inPopup ? &popup.children : bar.empty() ? nullptr : &bar.back().items;
        switch (e.kind) {
            case E::Menu:
                bar.push_back({std::string(e.text), {}});
                break;
            case E::Item:
                // textOf is asked only for the ordinary text; the collapse below uses the pop-up's
                // own text instead.
                if (into && carries(*r, e.id)) into->push_back({e.id, textOf(*r, e), {}});
                break;
            case E::Separator:
                // An empty node stands for a separator. Whether it is needed depends on the items
                // that follow, which are not known yet.
                if (into) into->push_back({});
                break;
            case E::Popup:
                popup = {MenuNode::kPopup, std::string(e.text), {}};
                inPopup = true;
                // Remembered here because the flag sits on the Popup entry, while the decision is
                // made at PopupEnd, when e is a different entry.
                collapse = e.collapseSingle;
                break;
            case E::PopupEnd: {
                // From here on entries go to the menu again, behind the finished pop-up.
                inPopup = false;
                // Tidied before the count below, so that a stray separator is neither taken for
                // the single item nor keeps an otherwise empty pop-up alive.
                tidySeparators(popup.children);
                // back() needs a menu to exist, so a pop-up in the template has to come after a
                // Menu entry.
                std::vector<MenuNode>& items = bar.back().items;
                // The flag is needed as well as the count: with one item each, "&Image Capture"
                // collapses but "Sonar &Setup" does not.
                if (popup.children.size() == 1 && collapse) {
                    items.push_back({popup.children.front().id, popup.text, {}});
                } else if (!popup.children.empty()) {
                    // Moving is fine because the next Popup entry assigns popup anew before
                    // anything is added to it. A pop-up without items reaches neither branch and
                    // is left out.
                    items.push_back(std::move(popup));
                }
                break;
            }
        }
    }
    // Only the menus' own entries are tidied here; the pop-ups were done at their PopupEnd.
    for (MenuSpec& m : bar) tidySeparators(m.items);
    // Has to follow the tidying. Without bathymetry commands the "&Bathymetry" menu still holds
    // the template's separator, and only after that is removed does it count as empty and leave
    // the bar.
    std::erase_if(bar, [](const MenuSpec& m) { return m.items.empty(); });
    return bar;
}

}  // namespace qv
