/*
 * Routes a request by its kind: a folder request runs a FolderDialog through runner_, the others
 * go to files_.
 */
#include "ui/FolderDialogChooser.h"

#include <QDialog>

#include "ui/FolderDialog.h"
#include "ui/ModalRunner.h"

namespace qv::ui {

std::optional<std::string> FolderDialogChooser::pick(QWidget* parent, const ui::FileRequest& request) {
    // Goes through the public choose, since pick is protected there; its settings break therefore
    // nests inside the one the outer call already holds.
    if (request.kind != ui::FileRequest::Kind::Folder) return files_.choose(parent, request);
    FolderDialog dialog(true, request.initialFolder, std::string(kFoldersOnlyFilter), false, parent);
    // With an empty title the dialog keeps FolderChoice's own, here "Select Folder".
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
    if (runner_.run(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.getFolderName();
}

std::optional<std::vector<std::string>> FolderDialogChooser::pickFiles(QWidget* parent,
                                                                        const ui::FileRequest& request) {
    if (request.kind != ui::FileRequest::Kind::Folder) return files_.chooseFiles(parent, request);
    std::optional<std::string> folder = pick(parent, request);
    if (!folder) return std::nullopt;
    return std::vector<std::string>{std::move(*folder)};
}

}  // namespace qv::ui
