#pragma once
// The rules of the folder chooser, apart from its window: which folder it opens in, what
// its title, OK button and name label read, and what the chosen path becomes while the
// operator browses. Paths are native here.

#include <string>
#include <string_view>

namespace qv::ui {

// The filter text that asks for folders only.
inline constexpr std::string_view kFoldersOnlyFilter = " | ||";
inline constexpr size_t kMaxFolderPath = 260;

struct FolderChoice {
    std::string folderPath;  // the folder chosen so far; also the initial folder
    bool selectMode = false;  // "Select" wording, else "Open"
    bool filesToo = true;     // files can be chosen as well as folders
    bool multiple = false;    // the dialog allows choosing several

    // initialPath empty: the working folder. A path that is not a folder gives its part
    // before the last separator (empty when it has none).
    static FolderChoice make(bool selectMode, std::string_view initialPath, std::string_view filter,
                             bool multiple = false);

    std::string title() const;
    std::string okText() const { return selectMode ? "Select" : "Open"; }
    std::string nameLabel() const { return filesToo ? "Item &name:" : "Folder &name:"; }
    // The operator moved to folder (and, when one is selected, to item in it).
    void folderChanged(std::string_view folder, std::string_view selectedItem);
};

}  // namespace qv::ui
