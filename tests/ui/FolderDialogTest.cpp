// The folder chooser's window offscreen: its wording per mode, and OK with no file named.
#include <gtest/gtest.h>

#include <QDialog>

#include "ui/FolderDialog.h"
#include "tests/support/TempDir.h"

namespace qv::ui {
namespace {

class FolderDialogTest : public test::TempDirTest {};

TEST_F(FolderDialogTest, FoldersOnlyInSelectMode) {
    std::string data = (tmp.path() / "data").string();
    // Writing the file also puts the data folder on disk, which the dialog needs in order to start
    // there.
    tmp.write("data/run.okd", "x");
    // The path names a file, so the dialog has to open in its parent, and the filter without file
    // types puts it in Directory mode.
    FolderDialog dialog(true, data + "/run.okd", " | ||");
    EXPECT_EQ(dialog.windowTitle(), "Select Folder");
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Select");
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName), "Folder &name:");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog.getFolderName(), data);
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), data);
}

TEST_F(FolderDialogTest, FilesAndFoldersInOpenModeWithTheFileTypes) {
    FolderDialog dialog(false, tmp.path().string(), "Data (*.okd)|*.okd||");
    EXPECT_EQ(dialog.windowTitle(), "Open Folder");
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Open");
    // The name label follows the filter, not the mode: with file types it says "Item" even under
    // the title "Open Folder".
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName), "Item &name:");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Data (*.okd)"});
}

TEST_F(FolderDialogTest, OkWithNoFileNamedTakesTheFolder) {
    std::string data = (tmp.path() / "data").string();
    tmp.write("data/run.okd", "x");
    FolderDialog dialog(true, data, "Data (*.okd)|*.okd||");
    // Clearing the name leaves accept() nothing but the browsed folder to return.
    dialog.selectFile({});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getFolderName(), data);
}

}  // namespace
}  // namespace qv::ui
