// The folder chooser's rules, apart from its window.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"
#include "ui/FolderChoice.h"

namespace qv::ui {
namespace {
class FolderChoiceTest : public test::TempDirTest {};

TEST_F(FolderChoiceTest, InitialFolderOfAFileIsItsFolder) {
    std::string file = tmp.write("data/run.okd", "x");
    std::string folder = (tmp.path() / "data").string();
    // A path to an existing file gives the folder that holds it, while a path that is already a
    // folder is kept as it is.
    EXPECT_EQ(FolderChoice::make(true, file, "*.okd").folderPath, folder);
    EXPECT_EQ(FolderChoice::make(true, folder, "*.okd").folderPath, folder);
    // A path that names nothing on disk gives an empty folder, unlike an empty path, which falls
    // back to the process's current directory.
    EXPECT_EQ(FolderChoice::make(true, "no-such-thing", "*.okd").folderPath, "");
    EXPECT_EQ(FolderChoice::make(true, "", "*.okd").folderPath, std::filesystem::current_path().string());
}

TEST_F(FolderChoiceTest, WordingFollowsTheModes) {
    // The filter " | ||" carries no file types, so the wording speaks of folders alone; a real
    // filter in select mode turns it to files or folders and "Item".
    struct Case {
        bool select;
        const char* filter;
        bool multiple;
        const char* title;
        const char* ok;
        const char* label;
    } cases[] = {
        {false, " | ||", false, "Open Folder", "Open", "Folder &name:"},
        {false, " | ||", true, "Open Folders", "Open", "Folder &name:"},
        {true, " | ||", false, "Select Folder", "Select", "Folder &name:"},
        {true, " | ||", true, "Select Folders", "Select", "Folder &name:"},
        {true, "Data (*.okd)|*.okd||", false, "Select File or Folder", "Select", "Item &name:"},
        {true, "Data (*.okd)|*.okd||", true, "Select Files or Folders", "Select", "Item &name:"},
    };
    for (const auto& c : cases) {
        FolderChoice choice = FolderChoice::make(c.select, tmp.path().string(), c.filter, c.multiple);
        EXPECT_EQ(choice.title(), c.title);
        EXPECT_EQ(choice.okText(), c.ok);
        EXPECT_EQ(choice.nameLabel(), c.label);
    }
}

TEST_F(FolderChoiceTest, BrowsingSetsTheChosenPath) {
    FolderChoice choice = FolderChoice::make(true, tmp.path().string(), " | ||");
    choice.folderChanged("/data/line7", "");
    EXPECT_EQ(choice.folderPath, "/data/line7");
    // A name selected inside the browsed folder is joined to it: "/data" with "line8" gives
    // "/data/line8".
    choice.folderChanged("/data", "line8");
    EXPECT_EQ(choice.folderPath, "/data/line8");
    // The input must be at least kMaxFolderPath long for this to show the cut.
    choice.folderChanged(std::string(400, 'a'), "");
    EXPECT_EQ(choice.folderPath.size(), kMaxFolderPath);
}

}  // namespace
}  // namespace qv::ui
