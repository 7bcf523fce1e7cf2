/*
 * Compares the links' current ports with the flags in said_ and makes one line for each port not
 * yet announced. A flag is set only after its line is made, so whatever is not open yet is looked
 * at again on the next call.
 */
#include "apps/quorvane/TopsidePortsReport.h"

#include "core/topside/TopsideLinks.h"

namespace qv {

std::vector<std::string> TopsidePortsReport::newlyOpened() {
    std::vector<std::string> lines;
    for (int link = 0; link < topside::kTopsideLinkCount; ++link) {
        bool& said = said_[static_cast<size_t>(link)];
        if (said || !links_.linkExists(link)) continue;
        const uint16_t command = links_.commandPort(link);
        const uint16_t data = links_.dataPort(link);
        // Both ports must be nonzero: with command 1900 and data still 0, the link stays unsaid.
        if (command == 0 || data == 0) continue;
        lines.push_back("quorvane: topside link " + std::to_string(link) + " serves command port " +
                        std::to_string(command) + ", data port " + std::to_string(data));
        said = true;
    }
    if (!links_.outputsExist()) return lines;
    // Entries 5 and 6 of said_ sit behind the link flags, so kTopsideLinkCount must not exceed 5.
    const struct {
        size_t index;
        uint16_t port;
        const char* name;
    } outputs[] = {{5, links_.situationPort(), "situation"}, {6, links_.nmeaPort(), "NMEA"}};
    for (const auto& output : outputs) {
        if (said_[output.index] || output.port == 0) continue;
        lines.push_back(std::string("quorvane: topside ") + output.name + " output on port " +
                        std::to_string(output.port));
        said_[output.index] = true;
    }
    return lines;
}

void TopsidePortsReport::poll(std::FILE* out) {
    const std::vector<std::string> lines = newlyOpened();
    for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
    if (!lines.empty()) std::fflush(out);
}

}  // namespace qv
