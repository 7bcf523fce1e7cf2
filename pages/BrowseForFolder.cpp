/*
 * Runs a modal folder choice and touches the caller's string only once a choice is certain, so a
 * cancelled call leaves it as it was.
 */
#include "pages/BrowseForFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/ModalLoops.h"
#include "platform/NativePath.h"
#include "ui/FileChooser.h"

namespace qv {

bool browseForFolder(ui::FileChooser& chooser, QWidget* owner, std::string& folder) {
    std::error_code error;
    const std::filesystem::path workingFolder = std::filesystem::current_path(error);
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Folder;
    request.initialFolder = platform::toNativePath(folder + "\\");
    std::optional<std::string> chosen;
    {
        // A folder chosen after the program's exit ended the chooser is not taken.
        platform::ModalLoops::Scope guard;
        chosen = chooser.choose(owner, request);
        if (guard.ended()) chosen.reset();
    }
    // Done before the cancel test, so both outcomes restore the working folder. If reading it
    // failed at the start, there is no path to go back to and this is skipped.
    if (!error) std::filesystem::current_path(workingFolder, error);
    if (!chosen) return false;
    folder = *chosen;
    return true;
}

}  // namespace qv
