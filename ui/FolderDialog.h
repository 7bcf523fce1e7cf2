#pragma once
// The folder chooser: a file dialog in which the operator browses to a folder and confirms
// it without naming a file ("Select"/"Open" wording, folders only or files and folders).
// The rules live in FolderChoice; this is its window.

#include <QFileDialog>
#include <string>

#include "ui/FolderChoice.h"

namespace qv::ui {

class FolderDialog final : public QFileDialog {
    Q_OBJECT
public:
    // filter: the file filter in the system's "Name|pattern||" form; " | ||" asks for
    // folders only. initialPath empty: the working folder.
    FolderDialog(bool selectMode, const std::string& initialPath, const std::string& filter, bool multiple = false,
                 QWidget* parent = nullptr);

    // The path chosen so far (also what the name box shows).
    std::string getFolderName() const { return choice_.folderPath; }
    void setFolderPath(const std::string& path);
    const FolderChoice& choice() const { return choice_; }

    // OK takes the folder chosen so far, even when no file is named (a file dialog would
    // otherwise open a named folder instead of returning it).
    void accept() override;

private:
    void onDirectoryEntered(const QString& folder);
    void onCurrentChanged(const QString& path);

    FolderChoice choice_;
};

}  // namespace qv::ui
