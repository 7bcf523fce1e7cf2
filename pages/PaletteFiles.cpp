#include "pages/PaletteFiles.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "platform/NativePath.h"

namespace qv {

std::vector<std::string> paletteFiles() {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(platform::toNativePath(kPaletteFolder), error);
    if (error) return names;
    for (const std::filesystem::directory_entry& entry : it) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        // The pattern "*.okl" matches the extension in any letter case, as the system's
        // file search does.
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".okl") == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxPaletteFiles) names.resize(kMaxPaletteFiles);
    return names;
}

}  // namespace qv
