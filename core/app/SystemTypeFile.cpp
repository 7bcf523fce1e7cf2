#include "core/app/SystemTypeFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/app/SystemTypeTable.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

namespace qv {

std::string systemTypeFilePath(std::string_view baseFolder) {
    if (baseFolder.empty()) return std::string(kSystemTypeFileName);
    return std::string(baseFolder) + "\\" + std::string(kSystemTypeFileName);
}

std::optional<int> readSystemTypeFile(std::string_view windowsPath) {
    std::FILE* f = platform::openRegularStream(platform::toNativePath(windowsPath));
    if (!f) return std::nullopt;
    long long value = 0;
    int scanned = std::fscanf(f, "%lld", &value);
    std::fclose(f);
    if (scanned != 1) return 0;
    return (value >= 0 && value < kSystemTypeCount) ? static_cast<int>(value) : kSystemTypeCount;
}

bool rewriteSystemTypeFile(std::string_view windowsPath, int newType) {
    const std::string path = platform::toNativePath(windowsPath);
    char old[32] = {};
    {
        // The old text is only read; the file must still be one this program may change.
        std::FILE* f = platform::openRegularStream(path);
        if (!f) return false;
        if (::access(path.c_str(), W_OK) != 0) {
            std::fclose(f);
            return false;
        }
        size_t n = std::fread(old, 1, 4, f);
        std::fclose(f);
        old[n] = '\0';
    }
    char text[32];
    int length = std::snprintf(text, sizeof text, "%d\n\n: %s\n", newType, old);
    if (length < 0) return false;
    if (length > 31) length = 31;

    // Written beside the file and renamed over it: a short new text leaves nothing of the old.
    return platform::replaceFile(path, std::string_view(text, static_cast<size_t>(length)));
}

}  // namespace qv
