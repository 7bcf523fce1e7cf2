#include "targets/serial/SerialOutputSettings.h"

#include "common/settings/ProfileSection.h"

namespace qv::glimmark {

namespace {
constexpr const char* kSection = "OUTPUTSERIAL";
}  // namespace

void SerialOutputSettings::load(std::string_view iniPath) {
    settings::ProfileSection s(kSection, iniPath);
    // Each number is held to its row of the table of numeric keys (a port outside 0..255 is
    // none, a baud rate not in the list 4800).
    port = s.readInt("port", 0);
    baud = s.readInt("baud", 4800);
    parity = s.readInt("parity", 2);
    dataBits = s.readInt("dataBits", 8);
    interval = s.readInt("interval", 100);
}

bool SerialOutputSettings::save(std::string_view iniPath) const {
    settings::ProfileSection s(kSection, iniPath);
    bool ok = s.writeInt("port", port);
    ok = s.writeInt("baud", baud) && ok;
    ok = s.writeInt("parity", parity) && ok;
    ok = s.writeInt("dataBits", dataBits) && ok;
    return s.writeInt("interval", interval) && ok;
}

std::string SerialOutputSettings::lineSettingsText() const {
    static constexpr char kLetters[] = {'e', 'o', 'n', 'm', 's'};
    const char letter = parity >= 0 && parity <= 4 ? kLetters[parity] : 'n';
    return std::to_string(baud) + "," + letter + "," + std::to_string(dataBits) + ",1";
}

}  // namespace qv::glimmark
