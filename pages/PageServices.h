#pragma once
// What the program gives the control bar's pages; the displays window adds its part
// (ControlPageContext) when it makes them. Every object named must outlive the pages.

namespace qv {

class COkarn2App;
class DiskPageLink;
class DiskTransport;
class DisplayStore;
class SonarAccess;
class StorageIF;
class SurveyTeamStore;
class SystemInfoStore;

struct PageServices {
    COkarn2App* app = nullptr;                  // required
    SonarAccess* sonar = nullptr;               // required by the sonar pages
    const SurveyTeamStore* surveys = nullptr;   // the survey edition's active survey; none: no survey
    const SystemInfoStore* systemInfo = nullptr;  // the sonar's description in force
    DiskPageLink* disk = nullptr;               // the Disk page while it exists
    // Stands in as the Disk page while that slot has no page class of its own.
    DiskTransport* storageTransport = nullptr;
    DisplayStore* displayStore = nullptr;       // the display pages' channel records
    StorageIF* storage = nullptr;               // the Disk page's recording and playback control
};

}  // namespace qv
