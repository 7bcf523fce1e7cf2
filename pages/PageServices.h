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

// No service is needed by every page (the pages that only show what the display document
// feeds them take none), so each is a pointer a page checks for. Where a page kind cannot
// work without one, the comment says so: the page refuses to be made (which ends the program
// with a page creation error), or the factory makes the placeholder page in its place.
struct PageServices {
    // The system type and its traits. Needed by the transmit pages, the Disk page and the
    // heave and printer pages (they refuse without it); without it the image-capture pages are
    // placeholders and the status page takes no system type.
    COkarn2App* app = nullptr;
    // The subsystem configurations and their sending: needed by the transmit pages and the
    // Disk page (they refuse without it).
    SonarAccess* sonar = nullptr;
    const ActiveSurveySource* surveys = nullptr;  // the survey edition's active survey; none: no survey
    // The sonar's description in force; none: the dual high-speed mode is never offered.
    const SystemInfoStore* systemInfo = nullptr;
    // The Disk page while it exists; none: the transmit pages stop no playback.
    DiskPageLink* disk = nullptr;
    // The display channel records: needed by the pages with a gain row (they refuse without
    // them); the heave, bottom-track, printer, image-capture and Nav File pages are
    // placeholders without them.
    DisplaySettings* displaySettings = nullptr;
    // The recording and playback control: needed by the Disk page (which refuses without it);
    // the folder choosers open at its record folder.
    StorageIF* storage = nullptr;
    // Which kind the Disk page records with bathymetry; none: as binning method 0.
    const BathyBinningSettings* binning = nullptr;
    // The file and folder choosers of the pages; none: the toolkit's dialogs.
    ui::FileChooser* files = nullptr;
    NavFileRecorder* navFile = nullptr;         // the Nav File page's recorder; none: placeholder
    // The image-capture pages' channels (with displaySettings and app); without them the
    // capture slots show the placeholder page.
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
    // placeholder page. The status page reads its sensors from it too.
    GeneralSettings* general = nullptr;
    // The printer pages' chart printer (with displaySettings); without it they show the
    // placeholder page.
    PrinterSettings* printer = nullptr;
    // The status page's navigation depth offset (metres); none: 0.
    std::function<float()> navigationDepthOffset;
};

}  // namespace qv
