#pragma once
// The tool tips of the pages and dialogs (ui::FormModel): per page or dialog class a
// table from control id to text. The texts of numeric boxes end with the accepted range in
// square brackets ("[0.0 - 25.0]").

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::ui {

struct ToolTipText {
    int id;
    std::string_view text;
};

// The most a tool tip holds (the text buffer of the notification, less its terminator).
inline constexpr size_t kToolTipMaxChars = 79;

// The text for a control: its entry, else "missing toolTip: <id>"; none for id 0, which no
// control has. Texts longer than kToolTipMaxChars are cut.
std::optional<std::string> toolTipFor(std::span<const ToolTipText> table, int id);

}  // namespace qv::ui
