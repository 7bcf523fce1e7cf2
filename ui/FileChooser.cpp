#include "ui/FileChooser.h"

#include <QFileDialog>
#include <QStringList>

namespace qv::ui {

namespace {

QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& f : filters)
        parts << QString::fromStdString(f.name) + " (" + QString::fromStdString(f.patterns) + ")";
    return parts.join(";;");
}

}  // namespace

std::optional<std::string> QtFileChooser::choose(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.initialFolder));
    dialog.setNameFilter(filterText(request.filters));
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    dialog.setOption(QFileDialog::ReadOnly, false);
    switch (request.kind) {
        case FileRequest::Kind::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            break;
        case FileRequest::Kind::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
            break;
        case FileRequest::Kind::Folder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly, true);
            break;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> ScriptedFileChooser::choose(QWidget*, const FileRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    auto a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

}  // namespace qv::ui
