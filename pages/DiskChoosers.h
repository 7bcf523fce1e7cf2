#pragma once
// The choosers the Disk page opens, as its window provides them: the folder chooser of the
// record folder and the playback file chooser. Both are modal: they return when the operator
// has chosen or cancelled, or as cancelled when the program's exit ended them (the exit then
// runs after the page's handler has returned). User-interface thread only.

#include <optional>
#include <string>
#include <vector>

namespace qv {

class DiskChoosers {
public:
    virtual ~DiskChoosers() = default;
    // Opens in `folder`; on OK writes the chosen folder into it and returns true, otherwise
    // leaves it.
    virtual bool browseForFolder(std::string& folder) = 0;
    // Opens in `folder` ("." when empty) offering `name`; the paths of the files chosen (one
    // or more), or none when the operator cancelled.
    virtual std::optional<std::vector<std::string>> choosePlaybackFiles(const std::string& folder,
                                                                      const std::string& name) = 0;
};

}  // namespace qv
