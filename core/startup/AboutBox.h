#pragma once
// What the About boxes show: the edition name of the system type and the version. The
// Nerrin edition has a box of its own (own caption and icon).

#include <string>

#include "core/app/SystemType.h"

namespace qv::startup {

struct AboutBoxContent {
    std::string caption;
    std::string text;  // the text field of the box
    int icon = 0;      // icon resource number
    int resource = 0;  // dialog resource number
};

AboutBoxContent aboutBoxContent(SystemType systemType, bool externalKavrin = false);

}  // namespace qv::startup
