#pragma once
// A dialog's model in the modeless frame the program opens it in, shown and refreshed once, as
// the frame's command leaves it.

#include <memory>
#include <string_view>

#include "ui/FormLayout.h"
#include "ui/FormModel.h"
#include "ui/ModelessConfigDialog.h"

namespace qv::test {

inline std::unique_ptr<ui::ModelessConfigDialog> inFrame(std::unique_ptr<ui::FormModel> model,
                                                         const ui::FormLayout& layout,
                                                         std::string_view caption) {
    auto dialog = std::make_unique<ui::ModelessConfigDialog>(
        std::move(model), layout, ui::ModelessConfigDialog::Frame{caption, caption});
    dialog->show();
    dialog->refresh();
    return dialog;
}

}  // namespace qv::test
