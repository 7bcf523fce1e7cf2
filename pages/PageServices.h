#pragma once
// What the program gives the control bar's pages; the displays window adds its part
// (ControlPageContext) when it makes them. Every object named must outlive the pages.

#include <functional>
#include <optional>
#include <string>

namespace qv {

namespace ui {
class FileChooser;
}

class ActiveSurveySource;
class BathyBinningSettings;
class COkarn2App;
class NavFileRecorder;
class DiskPageLink;
class DisplayStore;
class GeneralSettings;
class PrinterSettings;
class PrinterSwitch;
class ImageCaptureSettings;
class SonarAccess;
class StorageIF;
class SystemInfoStore;

struct PageServices {
    COkarn2App* app = nullptr;                  // required
    SonarAccess* sonar = nullptr;               // required by the sonar pages
    const ActiveSurveySource* surveys = nullptr;  // the survey edition's active survey; none: no survey
    const SystemInfoStore* systemInfo = nullptr;  // the sonar's description in force
    DiskPageLink* disk = nullptr;               // the Disk page while it exists
    DisplayStore* displayStore = nullptr;       // the display pages' channel records
    StorageIF* storage = nullptr;               // the Disk page's recording and playback control
    const BathyBinningSettings* binning = nullptr;  // which kind the Disk page records with bathymetry
    // The file and folder choosers of the pages; none: the toolkit's dialogs.
    ui::FileChooser* files = nullptr;
    NavFileRecorder* navFile = nullptr;         // the Nav File page's recorder
    // The image-capture pages' channels (with displayStore); without them the capture slots
    // show the placeholder page.
    ImageCaptureSettings* capture = nullptr;
    // The bottom-track pages' track source (with displayStore); without it they show the
    // placeholder page.
    GeneralSettings* general = nullptr;
    // The printer pages' chart printer and the switch "Turn Transmit On" works (with
    // displayStore); without the printer they show the placeholder page.
    PrinterSettings* printer = nullptr;
    PrinterSwitch* printerSwitch = nullptr;
};

}  // namespace qv
