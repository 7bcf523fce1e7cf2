#pragma once
// What a display document reads besides its views, as a program gives it: the application
// object with its settings profile, the general settings and the display settings on them.
// Header-only: a test links the display settings and the document.

#include <string>

#include "display/document/CSubBottomData.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/ProgramBasics.h"

namespace qv::test {

struct DocumentBasics {
    // profilePath: the settings file the document, the store and the general settings use.
    explicit DocumentBasics(const std::string& profilePath = {}) : basics(profilePath) {}

    DocumentSetup setup(int systemType, int waterfallArrangement = 0) {
        return DocumentSetup{store, general, basics.app.profile(), SystemType{systemType}, waterfallArrangement, {}};
    }

    ProgramBasics basics;
    COkarn2App& app = basics.app;
    GeneralSettings& general = basics.general;
    DisplaySettings store{basics.app, basics.general};
};

}  // namespace qv::test
