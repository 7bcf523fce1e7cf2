/*
 * Builds the names and paths of candidate and target files as Windows text, and reads the number
 * back from a candidate name. The name builders just join strings; makeFolder and fileExists turn
 * the text into a native path and ask the file system. candidateNumberOf undoes candidateFilePath,
 * so the prefix and the ending must stay the same in both.
 */
#include "targets/model/TargetNaming.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/NativePath.h"

namespace qv::glimmark {

std::string candidateFilePath(std::string_view candidatePath, int32_t number) {
    return std::string(candidatePath) + "\\Candidate" + std::to_string(number) + ".cdt";
}

std::string targetName(int32_t sequenceNumber, int32_t targetNumber) {
    return "Target-" + std::to_string(sequenceNumber) + "-" + std::to_string(targetNumber);
}

std::string resavedTargetName(int32_t sequenceNumber, int32_t targetNumber, int32_t resaveCount) {
    return targetName(sequenceNumber, targetNumber) + "-" + std::to_string(resaveCount);
}

std::string targetFilePath(std::string_view targetPath, std::string_view name, std::string_view extension) {
    return std::string(targetPath) + "\\" + std::string(name) + "." + std::string(extension);
}

std::string makeFolder(std::string_view windowsText) {
    if (windowsText.empty()) return {};
    const std::string path = platform::toNativePath(windowsText);
    std::error_code ec;
    // An error here is passed over: the attempt to create the folder then gives the reason.
    if (std::filesystem::is_directory(path, ec)) return {};
    std::filesystem::create_directories(path, ec);
    if (!ec && std::filesystem::is_directory(path, ec)) return {};
    // When neither call gave a reason, one is supplied, or the message would end in the text for
    // success.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return "cannot create folder " + path + ": " + ec.message();
}

bool fileExists(std::string_view windowsText) {
    struct stat st{};
    // lstat does not follow links, so a symbolic link that leads nowhere still counts as a taken
    // name.
    return ::lstat(platform::toNativePath(windowsText).c_str(), &st) == 0;
}

int32_t candidateNumberOf(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view prefix = "Candidate";
    constexpr std::string_view suffix = ".cdt";
    // The size test asks for at least one character between prefix and suffix, so "Candidate.cdt"
    // gives -1.
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return -1;
    }
    std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int32_t value = -1;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that does not fit, so the end must be checked too:
    // "Candidate12a.cdt" gives -1, not 12. A number too large for int32_t also gives -1.
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return -1;
    return value;
}

}  // namespace qv::glimmark
