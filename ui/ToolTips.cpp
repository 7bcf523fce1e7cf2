/*
 * Searches the table in order, so the first of duplicate ids wins; id 0 returns before the search,
 * even if the table lists it.
 */
#include "ui/ToolTips.h"

namespace qv::ui {

std::optional<std::string> toolTipFor(std::span<const ToolTipText> table, int id) {
    if (id == 0) return std::nullopt;
    std::string text = "missing toolTip: " + std::to_string(id);
    for (const ToolTipText& entry : table) {
        if (entry.id == id) {
            text = std::string(entry.text);
            break;
        }
    }
    if (text.size() > kToolTipMaxChars) text.resize(kToolTipMaxChars);
    return text;
}

}  // namespace qv::ui
