#pragma once
// The program's file chooser: folders are chosen in the folder chooser (FolderDialog, select
// mode, folders only), run through the injectable modal runner; files in the toolkit's file
// dialogs.

#include "ui/FileChooser.h"

namespace qv::ui {

class ModalRunner;

class FolderDialogChooser final : public ui::FileChooser {
public:
    // The runner must outlive the chooser.
    explicit FolderDialogChooser(ui::ModalRunner& runner) : runner_(runner) {}

protected:
    std::optional<std::string> pick(QWidget* parent, const ui::FileRequest& request) override;
    std::optional<std::vector<std::string>> pickFiles(QWidget* parent, const ui::FileRequest& request) override;

private:
    ui::ModalRunner& runner_;
    ui::QtFileChooser files_;
};

}  // namespace qv::ui
