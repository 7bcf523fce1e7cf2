#pragma once
// "systemType.ncf": the text file in the base folder that holds the installation's system
// type. Start-up reads it; the system-type check rewrites it after the operator agrees.
// Paths are Windows text as the settings hold them; they become native paths here.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view kSystemTypeFileName = "systemType.ncf";

// The file of a base folder: base + "\systemType.ncf", or "systemType.ncf" when the base
// folder is empty.
std::string systemTypeFilePath(std::string_view baseFolder);

// The type the file holds: none when it cannot be opened; 0 when it holds no number; the
// number when it lies in 0..75; 76 for any other number (negative ones included).
std::optional<int> readSystemTypeFile(std::string_view windowsPath);

// Rewrites an existing file with "<newType>\n\n: <old first 4 bytes>\n" (at most 31
// characters), replacing the whole content, so that what start-up reads is exactly the new
// type. False, changing nothing, when the file does not exist or cannot be replaced.
bool rewriteSystemTypeFile(std::string_view windowsPath, int newType);

}  // namespace qv
