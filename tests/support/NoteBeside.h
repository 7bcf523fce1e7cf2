#pragma once
// The word a window shows beside one of its controls (ui::EntryNote), as the operator sees it:
// none when no note of the control is in sight. For tests that link the toolkit layer.

#include <QString>
#include <QWidget>
#include <optional>

#include "ui/EntryNote.h"

namespace qv::test {

inline std::optional<QString> noteBeside(const QWidget& control) {
    for (const ui::EntryNote* note : control.window()->findChildren<ui::EntryNote*>())
        if (note->control() == &control && note->isVisible()) return note->said();
    return std::nullopt;
}

}  // namespace qv::test
