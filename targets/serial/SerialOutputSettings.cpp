#include "targets/serial/SerialOutputSettings.h"

#include <algorithm>
#include <array>

#include "common/settings/ProfileSection.h"

namespace qv::glimmark {

namespace {
constexpr const char* kSection = "OUTPUTSERIAL";
constexpr std::array<int32_t, 8> kBauds = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200};
}  // namespace

void SerialOutputSettings::load(std::string_view iniPath) {
    settings::ProfileSection s(kSection, iniPath);
    port = s.readInt("port", -1);
    if (port < 0 || port > 255) port = 0;
    baud = s.readInt("baud", 4800);
    if (std::find(kBauds.begin(), kBauds.end(), baud) == kBauds.end()) baud = 4800;
    parity = s.readInt("parity", 2);
    if (parity < 0 || parity > 4) parity = 2;
    dataBits = s.readInt("dataBits", 8);
    if (dataBits < 5 || dataBits > 8) dataBits = 8;
    interval = std::clamp(s.readInt("interval", 100), 5, 1000);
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
