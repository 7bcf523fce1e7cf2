#pragma once
// What the XTF writers read of their neighbours: the system type, the sonar's description of
// itself (serial number, sub-bottom pulse identifier) and the "General" sound speed and event
// number. The program wiring implements it over the application object, the system
// information store and the general settings; every call is a quick read of their own state.

#include "core/app/SystemType.h"
#include "recording/xtf/XTFFormat.h"

namespace qv {

class XtfNeighbours {
public:
    virtual ~XtfNeighbours() = default;
    virtual SystemType systemType() const = 0;
    virtual XtfSystemFacts systemFacts() const = 0;
    virtual XtfGeneralFacts generalFacts() const = 0;
};

}  // namespace qv
