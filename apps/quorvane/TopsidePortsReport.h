#pragma once
// Says on the program's standard output, once each, the topside ports the links listen on, as
// they open (the links open them on their own threads after start-up): peer programs on the
// survey network are pointed at these ports, and the demo prints them.
//
//   quorvane: topside link 0 serves command port 1900, data port 1901
//   quorvane: topside situation output on port 1902
//   quorvane: topside NMEA output on port 1904

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

namespace topside {
class TopsideLinks;
}

class TopsidePortsReport {
public:
    // The links must outlive the report.
    explicit TopsidePortsReport(const topside::TopsideLinks& links) : links_(links) {}

    // The lines of the ports that opened since the last call.
    std::vector<std::string> newlyOpened();
    // Prints them and flushes (the one-second timer of the user-interface thread).
    void poll(std::FILE* out);

private:
    const topside::TopsideLinks& links_;
    std::array<bool, 7> said_{};  // links 0 to 4, the situation and the NMEA output
};

}  // namespace qv
