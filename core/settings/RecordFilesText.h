#pragma once
// The files of the record set being written, named as they are on disk: the base name with
// the ending of the first file open, then the endings of the others
// ("/data/20261215190307.okd + L.xtf + H.xtf"). A model whose set is one "_Binned.okd" file is
// named by that file alone, not by a base name no file carries. Before any file of the set
// opened: the base name alone (empty when none).

#include <string>

#include "core/settings/StorageKinds.h"
#include "core/settings/StorageStatus.h"

namespace qv {

inline std::string recordFilesText(const StorageStatus& status) {
    const std::string& base = status.recordBaseName;
    std::string text;
    for (int kind = 0; kind < kOutputKindCount && !base.empty(); ++kind) {
        const std::string& file = status.outputFileName[static_cast<size_t>(kind)];
        // A name left from an earlier set is not of this one.
        if (file.size() <= base.size() || file.compare(0, base.size(), base) != 0) continue;
        text += text.empty() ? file : " + " + file.substr(base.size());
    }
    return text.empty() ? base : text;
}

}  // namespace qv
