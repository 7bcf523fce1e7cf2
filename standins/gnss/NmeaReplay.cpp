/*
 * Turns the text of a log into groups of sentences, with the wait before each group. The
 * constructor takes the text line by line, asks timeOfDayMs() for the line's time and opens a new
 * group when that time changes; load() reads a file and refuses a log from which no group came.
 */
#include "standins/gnss/NmeaReplay.h"

#include <fstream>
#include <sstream>

namespace qv::standin {

namespace {

constexpr int64_t kStepMs = 1000;
constexpr int64_t kLongestWaitMs = 10'000;

// Field n (0: the address) of a sentence without its checksum.
std::string_view field(std::string_view s, int n) {
    // The checksum is cut off first, so that a last field does not carry it.
    const size_t star = s.find('*');
    if (star != std::string_view::npos) s = s.substr(0, star);
    for (int i = 0; i < n; ++i) {
        const size_t comma = s.find(',');
        if (comma == std::string_view::npos) return {};
        s.remove_prefix(comma + 1);
    }
    return s.substr(0, s.find(','));
}

// "123519.5" gives 45319 s and one decimal worth 500 ms: 45319500. Digits past the third decimal
// are cut, as scale has reached 0 by then; fewer than six characters give nothing.
std::optional<int64_t> parseTime(std::string_view t) {
    if (t.size() < 6) return std::nullopt;
    int64_t v[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const char a = t[2 * k], b = t[2 * k + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        v[k] = (a - '0') * 10 + (b - '0');
    }
    int64_t ms = ((v[0] * 60 + v[1]) * 60 + v[2]) * 1000;
    if (t.size() > 7 && t[6] == '.') {
        int64_t scale = 100;
        for (size_t i = 7; i < t.size() && scale > 0; ++i, scale /= 10) {
            if (t[i] < '0' || t[i] > '9') break;
            ms += (t[i] - '0') * scale;
        }
    }
    return ms;
}

}  // namespace

std::optional<int64_t> NmeaReplay::timeOfDayMs(std::string_view sentence) {
    // Seven characters keep the substr below in range: the start mark, two of talker, three of
    // kind and one more.
    if (sentence.size() < 7 || (sentence[0] != '$' && sentence[0] != '!')) return std::nullopt;
    const std::string_view kind = sentence.substr(3, 3);
    if (kind == "GGA" || kind == "RMC" || kind == "ZDA" || kind == "GNS" || kind == "BWC") return parseTime(field(sentence, 1));
    if (kind == "GLL") return parseTime(field(sentence, 5));
    return std::nullopt;
}

std::optional<NmeaReplay> NmeaReplay::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    NmeaReplay replay(text.str());
    if (replay.empty()) {
        if (error) *error = path + " holds no sentence";
        return std::nullopt;
    }
    return replay;
}

NmeaReplay::NmeaReplay(std::string_view text) {
    std::optional<int64_t> groupTime;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const std::optional<int64_t> t = timeOfDayMs(line);
        // A sentence with a time other than its group's starts the next group.
        if (groups_.empty() || (t && groupTime && *t != *groupTime)) {
            Group g;
            if (!groups_.empty()) {
                // Both times are set here: with a group already open, only a changed time leads
                // in. Over midnight the step is negative, 0 - 86399000, and kStepMs takes its
                // place.
                const int64_t step = *t - *groupTime;
                g.afterMs = step > 0 && step <= kLongestWaitMs ? step : kStepMs;
            }
            groups_.push_back(std::move(g));
        }
        // A sentence without a time stays in the open group; the first time to turn up becomes
        // that of a group opened without one.
        if (t) groupTime = t;
        groups_.back().sentences.push_back(std::string(line) + "\r\n");
    }
    // A log without times: one sentence group a second.
    if (!groupTime && groups_.size() == 1 && groups_[0].sentences.size() > 1) {
        // Moved out first, since clear() would destroy them.
        std::vector<std::string> all = std::move(groups_[0].sentences);
        groups_.clear();
        for (auto& s : all) groups_.push_back(Group{groups_.empty() ? 0 : kStepMs, {std::move(s)}});
    }
}

}  // namespace qv::standin
