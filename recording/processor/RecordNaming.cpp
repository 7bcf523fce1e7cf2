/*
 * Builds names for record files from text or a given time; one function also probes the disk for a
 * name that is free. Two counter styles stand side by side: a dash with two digits, and digits
 * after the last dot, where two public functions share one helper and differ in whether four
 * digits count. Nothing is kept between calls, so a caller steps through names by feeding each
 * result back in.
 */
#include "recording/processor/RecordNaming.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "core/clock/TimeStamp.h"
#include "platform/NativePath.h"

namespace qv::naming {

namespace {

std::string cut(std::string s) {
    if (s.size() > kMaxCounterNameChars) s.resize(kMaxCounterNameChars);
    return s;
}

// The number in text when every character is a digit (as "%d" reads a field of that width).
bool readCounter(std::string_view text, int& value) {
    if (text.empty()) return false;
    value = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
        value = value * 10 + (ch - '0');
    }
    return true;
}

std::string counterName(std::string_view base, bool allowFourDigits) {
    const size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return cut(std::string(base) + ".001");
    const std::string_view tail = base.substr(dot + 1);
    const size_t digits = tail.size();
    int n = 0;
    // The length test comes first, so readCounter sees at most four digits and cannot overflow.
    // "Line.007" gives "Line.008"; "Line.999" would need 1000 and becomes "Line.999.001".
    if ((digits == 3 || (allowFourDigits && digits == 4)) && readCounter(tail, n) && n + 1 < 1000) {
        char number[8];
        std::snprintf(number, sizeof number, digits == 3 ? "%03d" : "%04d", n + 1);
        return cut(std::string(base.substr(0, dot + 1)) + number);
    }
    return cut(std::string(base) + ".001");
}

}  // namespace

std::string dateTimeStamp(int64_t utcSeconds) {
    std::tm t{};
    if (gmtimeFromSeconds(t, utcSeconds) != 0) gmtimeFromSeconds(t, 86400);
    char text[32];
    std::snprintf(text, sizeof text, "%04i%02i%02i%02i%02i%02i", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string firstFreeNumberedName(const std::string& stem, std::string_view ending) {
    for (int n = 0; n <= 999; ++n) {
        char number[8] = "";
        if (n > 0) std::snprintf(number, sizeof number, "%03i", n);
        const std::string candidate = stem + number + std::string(ending);
        // Without blocking: a FIFO of that name is taken, never waited on.
        const int fd = ::open(platform::toNativePath(candidate).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return candidate;
        ::close(fd);
    }
    return {};
}

std::string dashIncrement(std::string_view name) {
    std::string s(name);
    const size_t n = s.size();
    // Past this test the three reads from the end stay inside the string and some name is left
    // before the dash: "-07" becomes "-07-01".
    if (n <= 3) return s + "-01";
    const char dash = s[n - 3];
    char& tens = s[n - 2];
    char& units = s[n - 1];
    if (dash != '-' || !std::isdigit(static_cast<unsigned char>(tens)) ||
        !std::isdigit(static_cast<unsigned char>(units))) {
        return s + "-01";
    }
    if (tens == '9' && units == '9') return s + "-01";
    // 99 has already left, so the carry cannot push the tens past '9': "Line-09" becomes
    // "Line-10".
    if (units == '9') {
        units = '0';
        ++tens;
    } else {
        ++units;
    }
    return s;
}

std::string nextCounterName(std::string_view base) { return counterName(base, true); }

std::string nextTakenName(std::string_view base, bool dashNaming) {
    // Unlike in nextCounterName, four digits do not count here: "Line.0012" becomes
    // "Line.0012.001", not "Line.0013".
    return dashNaming ? dashIncrement(base) : counterName(base, false);
}

std::string matchedName(std::string_view entry) {
    // Without a dot rfind gives npos, the largest value, so min picks the full length and the
    // entry stays whole.
    std::string name(entry.substr(0, std::min(entry.rfind('.'), entry.size())));
    static constexpr std::string_view kStave = "Stave";
    // The search goes on where the word was removed, because the text behind it has moved there:
    // "StaveStave" loses both.
    for (size_t at = name.find(kStave); at != std::string::npos; at = name.find(kStave, at)) {
        name.erase(at, kStave.size());
    }
    return name;
}

std::string joinBase(std::string_view dir, std::string_view name, std::string_view separator) {
    if (dir.empty()) return std::string(name);
    std::string s(dir);
    s += separator;
    s += name;
    return s;
}

}  // namespace qv::naming
