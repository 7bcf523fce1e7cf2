#pragma once
// Scripts for the start-up dialogs of the survey/team edition run through a scripted modal
// runner: each presses what an operator would and answers what the dialog ended with (a
// dialog that opens another runs it, with the next script, inside the press). Header-only.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>
#include <utility>
#include <vector>

#include "ui/ModalRunner.h"

namespace qv::test {

// Types the texts into the dialog's edits (by control id), then clicks the button.
inline ui::ScriptedModalRunner::Script typeAndClick(std::vector<std::pair<int, std::string>> texts, int button) {
    return [texts = std::move(texts), button](QDialog& dialog) {
        for (const auto& [id, text] : texts) {
            if (auto* edit = dialog.findChild<QLineEdit*>(QString::number(id))) edit->setText(QString::fromStdString(text));
            else if (auto* lines = dialog.findChild<QPlainTextEdit*>(QString::number(id)))
                lines->setPlainText(QString::fromStdString(text));
            else ADD_FAILURE() << "no edit " << id << " in " << dialog.windowTitle().toStdString();
        }
        auto* pressed = dialog.findChild<QAbstractButton*>(QString::number(button));
        EXPECT_NE(pressed, nullptr) << button << " in " << dialog.windowTitle().toStdString();
        if (pressed) pressed->click();
        return dialog.result();
    };
}

inline ui::ScriptedModalRunner::Script click(int button) {
    return typeAndClick({}, button);
}

}  // namespace qv::test
