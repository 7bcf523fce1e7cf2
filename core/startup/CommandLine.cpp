#include "core/startup/CommandLine.h"

#include "common/text/TextCompare.h"

namespace qv::startup {

CommandLine interpretFileName(std::string_view fileName) {
    CommandLine line;
    line.fileName = std::string(fileName);
    if (fileName.empty()) return line;
    if (equalsNoCase(fileName, "minimized")) {
        line.action = CommandLine::Action::Minimised;
    } else if (fileName.size() >= 3 && fileName.substr(fileName.size() - 3) == "okd") {
        line.action = CommandLine::Action::Playback;
        line.playback.path = line.fileName;
        size_t cut = fileName.find_last_of("\\/");
        if (cut == std::string_view::npos) {
            line.playback.fileName = line.fileName;
        } else {
            // A file at the root of this machine keeps "/" as its folder: an empty folder would
            // leave the playback folder in force, and a file of that name there would play.
            const size_t folderEnd = cut == 0 && fileName[0] == '/' ? 1 : cut;
            line.playback.folder = std::string(fileName.substr(0, folderEnd));
            line.playback.fileName = std::string(fileName.substr(cut + 1));
        }
    }
    return line;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg.empty() || arg.front() == '-') continue;
        return interpretFileName(arg);
    }
    return {};
}

}  // namespace qv::startup
