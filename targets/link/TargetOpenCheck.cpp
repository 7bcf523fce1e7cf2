/*
 * Takes the path out of a received open message and decides whether that file may be opened.
 * targetOpenPath only cuts out the text; isOpenableTargetFile then tests the ending, resolves the
 * path to its native form and compares that form with the resolved target and candidate folders.
 * Nothing is kept between calls, and a failed test gives nullopt or false.
 */
#include "targets/link/TargetOpenCheck.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "platform/NativePath.h"

namespace qv::glimmark {

namespace {

std::optional<std::string> realPath(const std::string& native) {
    char resolved[PATH_MAX];
    if (!::realpath(native.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// Only text is lowered, so suffix must be given in lower case: "A.TGT" matches ".tgt".
bool lowerEndsWith(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool inside(const std::string& file, std::string_view folderText) {
    if (folderText.empty()) return false;
    const auto folder = realPath(platform::toNativePath(folderText));
    if (!folder) return false;
    // The closing slash keeps out neighbours that merely share the beginning: for the folder
    // /data/tgt, the file /data/tgt2/a.tgt does not start with /data/tgt/.
    const std::string prefix = *folder == "/" ? *folder : *folder + "/";
    return file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::optional<std::string> targetOpenPath(const SonarMessage& message) {
    const auto body = message.body();
    if (body.size() <= kTargetOpenPathOffset) return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(body.data() + kTargetOpenPathOffset);
    const size_t room = body.size() - kTargetOpenPathOffset;
    const void* nul = std::memchr(start, '\0', room);
    if (!nul) return std::nullopt;
    return std::string(start, static_cast<const char*>(nul));
}

bool isOpenableTargetFile(std::string_view windowsPath, const MainSettings& settings) {
    if (!lowerEndsWith(windowsPath, ".tgt") && !lowerEndsWith(windowsPath, ".cdt")) return false;
    const auto file = realPath(platform::toNativePath(windowsPath));
    if (!file) return false;
    struct stat st{};
    if (::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return inside(*file, settings.targetPath) || inside(*file, settings.candidatePath);
}

}  // namespace qv::glimmark
