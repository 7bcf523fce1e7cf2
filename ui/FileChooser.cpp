/*
 * Turns a FileRequest into native paths, through Qt's dialog or from a queued script. Callers
 * enter by choose or chooseFiles, which open the settings break and then call the virtual pick or
 * pickFiles. The base pickFiles leans on pick, while both choosers here turn that round and derive
 * pick from their own pickFiles; a subclass that overrides pick this way must override pickFiles
 * too, or the two would call each other without end.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>
#include <QStringList>

#include "common/settings/IniStore.h"
#include "ui/ModalRunner.h"
#include "ui/TextFit.h"

namespace qv::ui {

namespace {

QString filterText(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& f : filters)
        parts << QString::fromStdString(f.name) + " (" + QString::fromStdString(f.patterns) + ")";
    return parts.join(";;");
}

}  // namespace

std::optional<std::string> FileChooser::choose(QWidget* parent, const FileRequest& request) {
    // A named local, so that the break lasts until pick has returned; an unnamed temporary would
    // end it before the dialog opened.
    settings::IniStore::PassBreak waitingOnTheOperator;
    return pick(parent, request);
}

std::optional<std::vector<std::string>> FileChooser::chooseFiles(QWidget* parent, const FileRequest& request) {
    settings::IniStore::PassBreak waitingOnTheOperator;
    return pickFiles(parent, request);
}

std::optional<std::vector<std::string>> FileChooser::pickFiles(QWidget* parent, const FileRequest& request) {
    std::optional<std::string> one = pick(parent, request);
    if (!one) return std::nullopt;
    return std::vector<std::string>{std::move(*one)};
}

std::optional<std::string> QtFileChooser::pick(QWidget* parent, const FileRequest& request) {
    FileRequest single = request;
    // Cleared in a copy, so that the operator cannot mark several files of which all but the first
    // would be dropped below.
    single.multiple = false;
    std::optional<std::vector<std::string>> chosen = pickFiles(parent, single);
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen->front();
}

std::optional<std::vector<std::string>> QtFileChooser::pickFiles(QWidget* parent, const FileRequest& request) {
    QFileDialog dialog(parent, QString::fromStdString(request.title), QString::fromStdString(request.initialFolder));
    dialog.setNameFilter(filterText(request.filters));
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    dialog.setOption(QFileDialog::ReadOnly, false);
    keepFileColumnsWhole(dialog);
    switch (request.kind) {
        case FileRequest::Kind::Open:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // multiple outranks mustExist: ExistingFiles takes only files that exist, even when
            // mustExist is false.
            if (request.multiple) dialog.setFileMode(QFileDialog::ExistingFiles);
            else dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
            if (!request.initialName.empty()) dialog.selectFile(QString::fromStdString(request.initialName));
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
    ModalDialogLoop loop(dialog);
    // The loop's end is tested beside the result code, so an exit during the dialog counts as a
    // cancel whatever exec returned.
    if (dialog.exec() != QDialog::Accepted || loop.ended() || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
    return paths;
}

void ScriptedFileChooser::answer(std::optional<std::string> path) {
    // A nullopt is queued like a path, so a scripted cancel takes its turn in the order.
    if (path) answers_.push_back(std::vector<std::string>{std::move(*path)});
    else answers_.push_back(std::nullopt);
}

std::optional<std::string> ScriptedFileChooser::pick(QWidget* parent, const FileRequest& request) {
    std::optional<std::vector<std::string>> chosen = pickFiles(parent, request);
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen->front();
}

std::optional<std::vector<std::string>> ScriptedFileChooser::pickFiles(QWidget*, const FileRequest& request) {
    // The request is kept and the probe run before the script is looked at: a request that finds
    // the script empty is still recorded, and the probe may queue the answer to this very call.
    requests_.push_back(request);
    if (probe_) probe_(request);
    if (answers_.empty()) return std::nullopt;
    std::optional<std::vector<std::string>> a;
    a.swap(answers_.front());
    answers_.pop_front();
    return a;
}

}  // namespace qv::ui
