#pragma once
// The sonar dialogs in the main frame: the makers of the "Advanced Sonar Controls" rows (the
// nine model families and controlDialogs), the two "External Device Controls" rows and
// "Configure Triggers". Their commands (32815 and 32849 by model family, 32773, 32860 by
// system type, "&Trigger") are rows of the frame's command table. The frame's passes
// refresh, reload and close them like every child window; the program closes every
// installed window before the sonar facade and the diagnostics link go.

#include "dialogs/sonar/SonarDialogServices.h"

namespace qv {

class ChildWindowFactory;

void installSonarControlDialogs(ChildWindowFactory& factory, SonarDialogServices services);

}  // namespace qv
