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
class DisplaySettings;
class GeneralSettings;
class PrinterSettings;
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
    DisplaySettings* displaySettings = nullptr;       // the display pages' channel records
    StorageIF* storage = nullptr;               // the Disk page's recording and playback control
    const BathyBinningSettings* binning = nullptr;  // which kind the Disk page records with bathymetry
    // The file and folder choosers of the pages; none: the toolkit's dialogs.
    ui::FileChooser* files = nullptr;
    NavFileRecorder* navFile = nullptr;         // the Nav File page's recorder
    // The image-capture pages' channels (with displaySettings); without them the capture slots
    // show the placeholder page.
    ImageCaptureSettings* capture = nullptr;
    // The sub-bottom pages' multi-ping mode (0 single ping, 1 several pings in the water;
    // none: single ping) and the pulses in water its processor counts, the multi-pulse
    // calibration re-queried after a pulse choice, and the smoothed time (ms) between the
    // pings of a status slot (0 and 1: the sub-bottom channels; none or 0: no pings yet).
    std::function<int()> multipingMode{};
    std::function<int32_t()> pulsesInWater{};
    std::function<void()> requeryPulseCalibration{};
    std::function<float(int statusSlot)> pingPeriodMs{};
    // The bottom-track pages' track source (with displaySettings); without it they show the
    // placeholder page.
    GeneralSettings* general = nullptr;
    // The printer pages' chart printer (with displaySettings); without it they show the
    // placeholder page.
    PrinterSettings* printer = nullptr;
    // The status page's navigation depth offset (metres); none: 0.
    std::function<float()> navigationDepthOffset;
};

}  // namespace qv
