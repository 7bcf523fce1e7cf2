#pragma once
// Where the program's waterfalls send the targets the operator marks: the general settings'
// target logging keys, the navigation input's settings, the recording control in force and
// the Glimmark link's queue.

#include "display/targetexport/TargetExportServices.h"

namespace qv {

class GeneralSettings;
class NavigationInput;
class StorageIF;

namespace links {
class TargetLink;
}

// Each must outlive the services.
TargetExportServices programTargetExport(const GeneralSettings& general, const NavigationInput& navigation,
                                         StorageIF& storage, links::TargetLink& link);

}  // namespace qv
