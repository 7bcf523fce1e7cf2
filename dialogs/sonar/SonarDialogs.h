#pragma once
// The sonar dialogs in the main frame: the makers of the "Advanced Sonar Controls" rows (the
// nine model families and controlDialogs), the two "External Device Controls" rows and
// "Configure Triggers", and the commands that toggle them: 32815 and 32849 open the family
// member of the running system type, 32860 the type's external device dialog (a type without
// one: nothing), 32773 controlDialogs and "&Trigger" the trigger dialog. The frame's passes
// refresh, reload and close them like every child window; the program closes every installed
// window before the sonar facade and the diagnostics link go.

#include "dialogs/sonar/SonarDialogServices.h"
#include "mainframe/ChildWindowTable.h"
#include "core/app/FrameTraits.h"

namespace qv {

class CMainFrame;

ChildRow advancedSonarRow(AdvancedSonarDialog kind);

void installSonarDialogs(CMainFrame& frame, SonarDialogServices services);

}  // namespace qv
