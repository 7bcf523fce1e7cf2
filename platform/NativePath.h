#pragma once
// Settings and messages keep paths as text exactly as the system writes them (Windows
// form). This turns such text into a native path at the file-system boundary only:
//   backslashes become slashes;
//   ".\x" is relative to the working folder;
//   "C:\dir\x" lies under the drive-root folder, as <driveRoot>/C/dir/x.

#include <string>
#include <string_view>

namespace qv::platform {

// The folder that stands for drive letters. Default: $QUORVANE_DRIVE_ROOT, else
// $HOME/.local/share/quorvane/drives.
std::string driveRoot();
void setDriveRoot(std::string folder);  // empty restores the default

std::string toNativePath(std::string_view windowsText);
// Whether the text names a folder that exists (empty text names none).
bool isExistingFolder(std::string_view windowsText);

}  // namespace qv::platform
