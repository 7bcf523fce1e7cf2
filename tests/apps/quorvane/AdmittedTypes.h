#pragma once
// The system types a program test walks one by one: those the program admits and runs as
// themselves (the survey edition starts with its survey dialogs and is walked by its own tests).

#include <vector>

#include "core/app/SystemTypeTable.h"

namespace qv::test {

inline std::vector<int> admittedTypes() {
    std::vector<int> types;
    for (int type = 0; type < kSystemTypeCount; ++type) {
        const AdmissionDecision admission = admitSystemType(SystemType{type});
        if (type != 62 && admission.admitted && admission.systemType == SystemType{type}) types.push_back(type);
    }
    return types;
}

}  // namespace qv::test
