#pragma once
// The program's command line: one file name at most (the first argument that is not an
// option), which either asks for a minimised start ("minimized", any case) or names a
// recorded data file to play back (text ending in "okd", exact case).

#include <string>
#include <string_view>
#include <vector>

namespace qv::startup {

struct PlaybackRequest {
    std::string folder;    // before the last separator ("/" at the root); empty when the text has none
    std::string fileName;  // after it, or the whole text
    std::string path;      // the whole text
};

struct CommandLine {
    enum class Action { None, Minimised, Playback };
    std::string fileName;  // as given
    Action action = Action::None;
    PlaybackRequest playback;  // Action::Playback only
};

// args without the program name, after the GUI toolkit has taken its own options.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// What a file name asks for. The folder is split off at the last '\' (the system's own
// separator) or '/' (a native path typed on this system).
CommandLine interpretFileName(std::string_view fileName);

}  // namespace qv::startup
