#pragma once
// A recorded NMEA log replayed at its own pace: its sentences in order, grouped by the time
// they carry, each group due as long after the one before as their times say. Comment lines
// (#) and blank lines are left out, line ends are made CR LF. A group whose time does not
// move forward (a receiver's clock stepping back, a log with no times) follows one second
// later; one that jumps more than ten seconds ahead follows one second later as well.
//
// The log repeats without end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::standin {

class NmeaReplay {
public:
    // Reads a log; nothing (with error) when it cannot be read or holds no sentence.
    static std::optional<NmeaReplay> load(const std::string& path, std::string* error = nullptr);
    explicit NmeaReplay(std::string_view text);

    struct Group {
        int64_t afterMs = 0;  // after the group before it
        std::vector<std::string> sentences;
    };
    const std::vector<Group>& groups() const { return groups_; }
    bool empty() const { return groups_.empty(); }

    // The time of day a sentence carries (ms since midnight), from the GGA, RMC, GLL, ZDA, GNS
    // and BWC families, whatever the talker; nothing for other sentences.
    static std::optional<int64_t> timeOfDayMs(std::string_view sentence);

private:
    std::vector<Group> groups_;
};

}  // namespace qv::standin
