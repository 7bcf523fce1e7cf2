#pragma once
// The folder chooser of the pages (the Disk page's record folder, the navigation-file and
// image-capture pages): opens the chooser in the given folder (Windows text, turned into a
// native path), owned by the given window; on OK the chosen folder is written into the
// string, otherwise it is left; a choice made after the program's exit ended the chooser
// counts as cancelled. The process's working folder is the same afterwards.

#include <string>

class QWidget;

namespace qv {

namespace ui {
class FileChooser;
}

bool browseForFolder(ui::FileChooser& chooser, QWidget* owner, std::string& folder);

}  // namespace qv
