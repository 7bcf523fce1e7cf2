#pragma once
// The ten start-up dialogs of the survey/team edition: their dialog ids, captions and class
// names, and the model and layout of each.

#include <memory>
#include <string_view>

#include "survey/dialogs/NerrinDialog.h"
#include "ui/FormLayout.h"

namespace qv {

struct NerrinDialogRow {
    NerrinDialogKind kind;
    int dialogId;
    std::string_view caption;
    std::string_view className;
    const ui::FormLayout& (*layout)();
    std::unique_ptr<NerrinDialog> (*make)(NerrinServices& services);
};

const NerrinDialogRow& nerrinDialogRow(NerrinDialogKind kind);

}  // namespace qv
