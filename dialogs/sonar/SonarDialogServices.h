#pragma once
// What the sonar dialogs work on, handed in by the program's wiring: the sonar facade as the
// windows reach it (every record they show and change), the command path for the gain query, the towfish diagnostics
// link (fish power and trigger polarity), the main frame's "externalKavrin" flag and the
// running system type. The dialogs hold these by reference for their lifetime; the program
// closes them before any of these objects go.

#include <functional>

#include "core/app/SystemType.h"

namespace qv {

class SonarAccess;
class SonarCommandsAfterChanges;
namespace links {
class DiagInterface;
}

struct SonarDialogServices {
    SonarAccess& sonar;
    // The sonar's one door: each command leaves after the changes asked before it.
    SonarCommandsAfterChanges& commands;
    links::DiagInterface& diag;
    // The "General" key "externalKavrin" as the main frame holds it.
    std::function<bool()> externalKavrin = [] { return false; };
    SystemType systemType = kNoSystemType;
};

}  // namespace qv
