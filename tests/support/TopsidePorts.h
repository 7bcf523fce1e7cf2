#pragma once
// Settings text that puts every topside server of a program on a free port of its own
// choosing (port 0), so that programs run side by side in tests never meet on the fixed
// topside ports.

#include <string>

namespace qv::test {

inline std::string topsidePortsAnyFree() {
    std::string text;
    for (const char* name : {"TopsideCommand", "TopsideData", "SituationData", "NMEAData", "SBTopsideCommand",
                             "SBTopsideData", "KARVTopsideCommand", "KARVTopsideData"})
        text += std::string("[Message") + name + "]\nPort=0\n";
    return text;
}

}  // namespace qv::test
