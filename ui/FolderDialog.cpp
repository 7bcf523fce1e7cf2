/*
 * Dresses Qt's file dialog as a folder chooser and keeps choice_ in step with it. The constructor
 * takes start folder and wording from FolderChoice, two signals feed each move of the operator
 * back into it, and accept settles the path that getFolderName returns.
 */
#include "ui/FolderDialog.h"

#include <QFileInfo>
#include <QStringList>

#include "ui/TextFit.h"

namespace qv::ui {

namespace {

// "Data (*.okd)|*.okd|All|*.*||" -> "Data (*.okd)" / "*.okd" pairs as Qt name filters.
QStringList qtNameFilters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Stepping by pairs with i + 1 in range leaves out an unpaired last piece. "All|*.*||" splits
    // into "All", "*.*" and two empty pieces, whose pair the pattern test skips.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed(), pattern = parts[i + 1].trimmed();
        if (pattern.isEmpty()) continue;
        // Qt parts patterns by blanks: "*.a;*.b" becomes "*.a *.b".
        const QString patterns = QString(pattern).replace(';', ' ');
        if (name.isEmpty()) filters << patterns;
        else if (name.contains('(')) filters << name;  // the name shows its patterns already
        else filters << name + " (" + patterns + ")";
    }
    return filters;
}

}  // namespace

FolderDialog::FolderDialog(bool selectMode, const std::string& initialPath, const std::string& filter, bool multiple,
                           QWidget* parent)
    : QFileDialog(parent), choice_(FolderChoice::make(selectMode, initialPath, filter, multiple)) {
    // Qt's own dialog: its buttons and labels can be given the chooser's wording.
    setOption(QFileDialog::DontUseNativeDialog, true);
    keepFileColumnsWhole(*this);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (choice_.filesToo) {
        setFileMode(QFileDialog::AnyFile);
        QStringList filters = qtNameFilters(filter);
        if (!filters.isEmpty()) setNameFilters(filters);
    } else {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (!choice_.folderPath.empty()) setDirectory(QString::fromStdString(choice_.folderPath));
    setWindowTitle(QString::fromStdString(choice_.title()));
    setLabelText(QFileDialog::Accept, QString::fromStdString(choice_.okText()));
    setLabelText(QFileDialog::FileName, QString::fromStdString(choice_.nameLabel()));
    connect(this, &QFileDialog::directoryEntered, this, &FolderDialog::onDirectoryEntered);
    connect(this, &QFileDialog::currentChanged, this, &FolderDialog::onCurrentChanged);
}

void FolderDialog::setFolderPath(const std::string& path) {
    // Stored as given, without the cutting and folder test that make applies to the initial path.
    choice_.folderPath = path;
    selectFile(QString::fromStdString(path));
}

void FolderDialog::accept() {
    QStringList chosen = selectedFiles();
    // The first selected entry wins, also when several may be chosen; with none, the folder on
    // show is taken.
    if (!chosen.isEmpty() && !chosen.front().isEmpty()) choice_.folderPath = chosen.front().toStdString();
    else choice_.folderChanged(directory().absolutePath().toStdString(), {});
    // QDialog's accept closes at once. It passes over QFileDialog's own, and with it the
    // fileSelected signals, so callers read the result from getFolderName.
    QDialog::accept();
}

void FolderDialog::onDirectoryEntered(const QString& folder) {
    choice_.folderChanged(folder.toStdString(), {});
}

void FolderDialog::onCurrentChanged(const QString& path) {
    QFileInfo info(path);
    // Only the last part of the path is used, joined to the folder on show; an empty path leaves
    // the folder alone.
    choice_.folderChanged(directory().absolutePath().toStdString(), info.fileName().toStdString());
}

}  // namespace qv::ui
