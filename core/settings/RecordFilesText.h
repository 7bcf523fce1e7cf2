#pragma once
// The files of the record set being written, named as they are on disk: the base name with
// the ending of the first file that holds records, then the endings of the others
// ("/data/20261215190307.okd + L.xtf + H.xtf"). A model whose set is one "_Binned.okd" file is
// named by that file alone, not by a base name no file carries. A kind's name counts only as
// this set's own file of that kind (base name and the kind's ending): the recorder names a
// file once records went into it, so a kind opened and never written, or a name left from an
// earlier set, is not listed.

#include <string>

#include "core/settings/StorageKinds.h"
#include "core/settings/StorageStatus.h"

namespace qv {

// The set's files that hold records; empty when none does (or there is no set).
inline std::string recordedFilesText(const StorageStatus& status) {
    const std::string& base = status.recordBaseName;
    std::string text;
    for (int kind = 0; kind < kOutputKindCount && !base.empty(); ++kind) {
        const std::string& file = status.outputFileName[static_cast<size_t>(kind)];
        const std::string_view ending = kOutputKindEndings[static_cast<size_t>(kind)];
        if (file.size() != base.size() + ending.size() || file.compare(0, base.size(), base) != 0 ||
            file.compare(base.size(), ending.size(), ending) != 0)
            continue;
        text += text.empty() ? file : " + " + file.substr(base.size());
    }
    return text;
}

// As recordedFilesText; before any file of the set holds records, the base name alone (empty
// when none).
inline std::string recordFilesText(const StorageStatus& status) {
    std::string text = recordedFilesText(status);
    return text.empty() ? status.recordBaseName : text;
}

}  // namespace qv
