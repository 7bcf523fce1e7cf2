/*
 * Loads the server's settings from the profile, with the struct's own initial values passed as the
 * defaults.
 */
#include "targets/coverage/CoverageSettings.h"

#include "common/settings/ProfileSection.h"

namespace qv::glimmark {

CoverageSettings CoverageSettings::load(std::string_view iniPath) {
    settings::ProfileSection section("COVERAGE", iniPath);
    CoverageSettings s;
    // A longer host name is cut to its first 127 characters.
    s.host = std::string(section.readString("Host", s.host)).substr(0, 127);
    s.port = section.readInt("Port", s.port);
    s.inputBuffer = section.readInt("InputBuffer", s.inputBuffer);
    s.outputBuffer = section.readInt("OutputBuffer", s.outputBuffer);
    return s;
}

}  // namespace qv::glimmark
