/*
 * Works out where the folder chooser starts, how it is worded and which path browsing leads to.
 * make settles the state once; folderChanged then replaces folderPath at each move.
 */
#include "ui/FolderChoice.h"

#include <sys/stat.h>
#include <unistd.h>

#include "common/text/TextCompare.h"

namespace qv::ui {

namespace {

std::string workingFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string cut(std::string text) {
    if (text.size() > kMaxFolderPath) text.resize(kMaxFolderPath);
    return text;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FolderChoice FolderChoice::make(bool selectMode, std::string_view initialPath, std::string_view filter,
                                bool multiple) {
    FolderChoice c;
    c.selectMode = selectMode;
    c.multiple = multiple;
    // Cut before the folder test, so the test below sees the path that will really be used.
    c.folderPath = cut(initialPath.empty() ? workingFolder() : std::string(initialPath));
    // A file's path falls back to its folder: "/data/run.tgt" gives "/data". A bare "run.tgt"
    // gives an empty path, for which FolderDialog sets no directory.
    if (!isFolder(c.folderPath)) {
        size_t slash = c.folderPath.find_last_of('/');
        c.folderPath = slash == std::string::npos ? std::string() : c.folderPath.substr(0, slash);
    }
    c.filesToo = !equalsNoCase(filter, kFoldersOnlyFilter);
    return c;
}

std::string FolderChoice::title() const {
    if (!selectMode) return multiple ? "Open Folders" : "Open Folder";
    if (filesToo) return multiple ? "Select Files or Folders" : "Select File or Folder";
    return multiple ? "Select Folders" : "Select Folder";
}

void FolderChoice::folderChanged(std::string_view folder, std::string_view selectedItem) {
    std::string path = cut(std::string(folder));
    // Folder "/data" with item "run1" gives "/data/run1"; without an item the folder stands alone.
    if (!selectedItem.empty()) {
        path += '/';
        path.append(selectedItem);
    }
    folderPath = path;
}

}  // namespace qv::ui
