/*
 * Loads one link's settings from the profile file, with the struct's initial values, and a port
 * default raised by the link number, as fallbacks.
 */
#include "targets/link/ReceiveLinkSettings.h"

#include "common/settings/ProfileSection.h"

namespace qv::glimmark {

ReceiveLinkSettings ReceiveLinkSettings::load(std::string_view iniPath, int link) {
    settings::ProfileSection section("MAIN", iniPath);
    ReceiveLinkSettings s;
    s.host = std::string(section.readString("TOPSIDE", s.host)).substr(0, 127);
    const int defaultPort = kDefaultPort + link;
    // Recorded separately because a configured port may equal the default, so the number alone
    // cannot tell.
    s.portConfigured = section.holds("Port");
    s.port = section.readInt("Port", defaultPort);
    s.inputBuffer = section.readInt("InputBuffer", s.inputBuffer);
    s.outputBuffer = section.readInt("OutputBuffer", s.outputBuffer);
    return s;
}

}  // namespace qv::glimmark
