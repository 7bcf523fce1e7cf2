/*
 * Turns the text of INI keys into typed values and back for one named section. Each reader has
 * lookUp put the file's text, or the default's, into valueBuffer_, then parses that buffer. Number
 * readers finish in held, which checks the result against the key's table row and may replace it.
 * All of them share the one buffer, so absence tests, observer calls and messages must come before
 * anything refills it. The typed writers format their value and go through writeString. The target
 * file is worked out anew for each access, so a changed application profile counts from the next
 * call.
 */
#include "common/settings/ProfileSection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"

namespace qv::settings {

namespace {

// Cuts by bytes and always ends with NUL. The capacity must be at least 1, and src must not
// overlap dst because of memcpy.
void copyCut(char* dst, size_t capacity, std::string_view src) {
    size_t n = std::min(src.size(), capacity - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

std::string_view skipBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Sign and magnitude as "%i"/"%X" take them; the number ends at the first character that
// cannot continue it. Values outside 32 bits do not parse.
std::optional<int64_t> parseInteger(std::string_view s, int fixedBase) {
    s = skipBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = fixedBase;
    // Remembered before the prefix is stripped, because the failure branch below still needs to
    // know that a "0x" stood there.
    bool hexPrefix = s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (base == 16 && hexPrefix) {
        s.remove_prefix(2);
    } else if (base == 0) {
        if (hexPrefix) {
            base = 16;
            s.remove_prefix(2);
        } else if (s.size() >= 2 && s[0] == '0') {
            // The leading 0 stays in the text, which is harmless in octal: "010" gives 8. A lone
            // "0" is too short for this branch and is read as decimal.
            base = 8;
        } else {
            base = 10;
        }
    }
    // Parsing into an unsigned type makes from_chars refuse a second sign, so "--5" does not
    // parse.
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || ptr == s.data()) {
        // "0x" with nothing after it is the number 0 followed by text, as in C.
        if (hexPrefix) return 0;
        return std::nullopt;
    }
    if (magnitude > uint64_t{0xFFFFFFFF}) return std::nullopt;
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// Narrows the wider result to the signed range: "0xFFFFFFFF" passes parseInteger as 4294967295 but
// is no int32_t, so it gives nothing.
std::optional<int32_t> parseInt(std::string_view s) {
    auto v = parseInteger(s, 0);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

// The base is fixed, so the prefix is optional: "1F" and "0x1F" both give 31.
std::optional<uint32_t> parseHex(std::string_view s) {
    auto v = parseInteger(s, 16);
    if (!v) return std::nullopt;
    // "-1" reads as FFFFFFFF, as "%X" does.
    return static_cast<uint32_t>(*v);
}

// Non-finite values (inf, nan, overflow) do not parse: no setting can use them.
std::optional<float> parseFloat(std::string_view s) {
    s = skipBlanks(s);
    // from_chars accepts no leading plus, so it is dropped here, but not before another sign:
    // "+-5" must fail rather than read as -5.
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr == s.data() || !std::isfinite(v)) return std::nullopt;
    // A value such as 1e39 is finite as a double but has no float, so it is refused before the
    // cast.
    if (std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

std::string formatInt(int32_t v) {
    return std::to_string(v);
}

std::string formatHex(uint32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    std::string s(buf, r.ptr);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "%f" of the value widened to double. Large values need up to 47 characters; the buffer
// holds any float.
std::string formatFloat(float v) {
    char buf[64];
    auto r =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return "0.000000";
    return std::string(buf, r.ptr);
}

// The shortest text that reads back as the same float, for messages.
std::string numberText(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// Overloads let held word its message for whichever number type it was instantiated with.
std::string numberText(int32_t v) { return formatInt(v); }
std::string numberText(uint32_t v) { return std::to_string(v); }

// One observer for the whole process, shared by the sections of every thread, hence atomic.
std::atomic<KeyReadObserver*> readObserver{nullptr};

// The low half of each byte comes first: 0x3A becomes 'k' (10) then 'd' (3). Only the letters a to
// p occur, so the text needs no quoting.
std::string encodeBinary(const uint8_t* data, size_t length) {
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(static_cast<char>('a' + (data[i] & 0x0F)));
        text.push_back(static_cast<char>('a' + (data[i] >> 4)));
    }
    return text;
}

}  // namespace

// A private path wins over the application profile. With a profile, an empty name leads to the
// registry file; without one it means no file at all. The registry flag tells writeString that the
// folder may have to be created.
ProfileSection::Target ProfileSection::target() const {
    if (!profile_) {
        if (!*iniPath_) return {};
        return {resolveProfileFile(iniPath_), false};
    }
    std::string name = *iniPath_ ? std::string(iniPath_) : profile_->applicationProfile();
    return {profile_->resolve(name), name.empty()};
}

// Clearing the private path matters when a record is reused after setSectionAndFile; otherwise its
// keys would still go to the old file.
void ProfileSection::setSection(std::string_view name) {
    copyCut(sectionName_, kNameChars, name);
    iniPath_[0] = '\0';
}

void ProfileSection::setSectionAndFile(std::string_view name, std::string_view iniPath) {
    copyCut(sectionName_, kNameChars, name);
    copyCut(iniPath_, kNameChars, iniPath);
}

// Having no file counts as an absent key. The default goes through the same buffer as a stored
// value, so readers parse both alike.
bool ProfileSection::lookUp(std::string_view key, std::string_view defaultText) {
    const Target where = target();
    auto value = where.path.empty() ? std::nullopt : IniStore::global().read(where.path, sectionName_, key);
    copyCut(valueBuffer_, kValueChars, value ? std::string_view(*value) : defaultText);
    return value.has_value();
}

void ProfileSection::setReadObserver(KeyReadObserver* observer) { readObserver.store(observer); }

// The views passed on point at a local path and at valueBuffer_, so they hold only during the
// call; an observer must copy what it keeps. Without an observer the target is not even resolved.
void ProfileSection::told(std::string_view key, KeyRead::Reader reader, const NumericKey* row, bool present,
                          double defaultValue) const {
    KeyReadObserver* observer = readObserver.load(std::memory_order_acquire);
    if (!observer) return;
    const std::string path = target().path;
    observer->keyRead(KeyRead{path, sectionName_, key, reader, row, valueBuffer_, present, defaultValue});
}

// Overwrites the value buffer like any read, but does not tell the observer.
bool ProfileSection::holds(std::string_view key) { return lookUp(key, kAbsentText) && !isAbsent(); }

const char* ProfileSection::readString(std::string_view key, std::string_view defaultText) {
    const bool present = lookUp(key, defaultText);
    told(key, KeyRead::Reader::Text, nullptr, present, 0.0);
    return valueBuffer_;
}

bool ProfileSection::writeString(std::string_view key, std::string_view text) {
    const Target target = this->target();
    if (target.path.empty()) return false;
    if (target.registry) {
        // The error is dropped on purpose: if the folder cannot be made, the result of the write
        // below decides what the caller gets.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(target.path).parent_path(), ec);
    }
    return IniStore::global().write(target.path, sectionName_, key, text);
}

bool ProfileSection::isAbsent() const {
    return std::string_view(valueBuffer_) == kAbsentText;
}

// The observer is told first, while the buffer still holds the text as read, so it also sees
// values that are then replaced. Defaults parsed from the buffer are checked against the row too.
// With a NearestEnd row of 0 to 600, 700 gives 600, -5 gives 0 and "abc" gives the default.
template <class T>
T ProfileSection::held(std::string_view key, KeyRead::Reader reader, std::optional<T> value, T defaultValue,
                       bool present, std::string_view variant) {
    const NumericKey* row = findNumericKey(sectionName_, key, variant);
    told(key, reader, row, present, static_cast<double>(defaultValue));
    // The sentinel text reads as an absent key.
    if (!value && isAbsent()) return defaultValue;
    if (!row) return value.value_or(defaultValue);
    // WholeType accepts whatever parsed; text that is no number still falls through to the default
    // and the message. Comparing as double is exact for the three number types.
    if (value && (row->rule == Outside::WholeType || row->holds(static_cast<double>(*value)))) return *value;
    // Text that is no number has no nearest end: the default, or the row's fixed value.
    T used = defaultValue;
    switch (row->rule) {
    case Outside::NearestEnd:
        // The value has already failed the row, so one not below lo is taken to lie above hi.
        if (value) used = static_cast<double>(*value) < row->lo ? static_cast<T>(row->lo) : static_cast<T>(row->hi);
        break;
    case Outside::Fixed: used = static_cast<T>(row->fixed); break;
    default: break;
    }
    const Target file = target();
    if (!file.path.empty()) {
        // An empty value is shown as a pair of quotes, so that the message has no gap.
        const std::string read = *valueBuffer_ ? std::string(valueBuffer_) : std::string("\"\"");
        IniStore::global().reportOnce(file.path, sectionName_, key,
                                      "The value " + read + " of [" + std::string(sectionName_) + "] " +
                                          std::string(key) + " in " + file.path + " lies outside " +
                                          row->rangeText() + ": " + numberText(used) + " is used instead.");
    }
    return used;
}

int32_t ProfileSection::readInt(std::string_view key, int32_t defaultValue, std::string_view variant) {
    const bool present = lookUp(key, formatInt(defaultValue));
    return held(key, KeyRead::Reader::Int, parseInt(valueBuffer_), defaultValue, present, variant);
}

uint32_t ProfileSection::readHex(std::string_view key, uint32_t defaultValue) {
    const bool present = lookUp(key, formatHex(defaultValue));
    return held(key, KeyRead::Reader::Hex, parseHex(valueBuffer_), defaultValue, present);
}

// The default passes through six-decimal text, so an absent key with default 1e-7 reads as 0.
float ProfileSection::readFloat(std::string_view key, float defaultValue, std::string_view variant) {
    const bool present = lookUp(key, formatFloat(defaultValue));
    return held(key, KeyRead::Reader::Float, parseFloat(valueBuffer_), defaultValue, present, variant);
}

int32_t ProfileSection::readIntOrStore(std::string_view key, int32_t defaultValue, bool store) {
    lookUp(key, kAbsentText);
    if (isAbsent()) {
        if (store) writeInt(key, defaultValue);
        // Replaces the sentinel in the buffer, so that the observer and any message show the
        // default instead.
        copyCut(valueBuffer_, kValueChars, formatInt(defaultValue));
        return held(key, KeyRead::Reader::Int, std::optional(defaultValue), defaultValue, false);
    }
    return held(key, KeyRead::Reader::Int, parseInt(valueBuffer_), defaultValue, true);
}

float ProfileSection::readFloatOrStore(std::string_view key, float defaultValue, bool store) {
    lookUp(key, kAbsentText);
    if (isAbsent()) {
        if (store) writeFloat(key, defaultValue);
        copyCut(valueBuffer_, kValueChars, formatFloat(defaultValue));
        return held(key, KeyRead::Reader::Float, std::optional(defaultValue), defaultValue, false);
    }
    return held(key, KeyRead::Reader::Float, parseFloat(valueBuffer_), defaultValue, true);
}

const char* ProfileSection::readStringOrStore(std::string_view key, std::string_view defaultText,
                                              bool store) {
    const bool present = lookUp(key, kAbsentText) && !isAbsent();
    if (!present) {
        copyCut(valueBuffer_, kValueChars, defaultText);
        // Stores the full default, not the cut copy in the buffer: one of 500 characters is
        // written whole while the caller gets 199.
        if (store && defaultText.size() < kMaxStoredDefault) writeString(key, defaultText);
    }
    told(key, KeyRead::Reader::Text, nullptr, present, 0.0);
    return valueBuffer_;
}

bool ProfileSection::writeInt(std::string_view key, int32_t value) {
    return writeString(key, formatInt(value));
}

bool ProfileSection::writeHex(std::string_view key, uint32_t value) {
    return writeString(key, formatHex(value));
}

bool ProfileSection::writeFloat(std::string_view key, float value) {
    return writeString(key, formatFloat(value));
}

bool ProfileSection::writeBinary(std::string_view key, const void* data, size_t length) {
    // 98 bytes make 196 letters, which fit the 199 characters a read can return.
    if (length > kMaxBinaryBytes) return false;
    if (length == 0) return writeString(key, "");
    return writeString(key, encodeBinary(static_cast<const uint8_t*>(data), length));
}

const uint8_t* ProfileSection::readBinary(std::string_view key, const void* defaultData,
                                          size_t length, size_t& count) {
    count = 0;
    if (length > kMaxBinaryBytes) return nullptr;
    std::string defaultText =
        length ? encodeBinary(static_cast<const uint8_t*>(defaultData), length) : std::string();
    // The lookup runs as an argument, so the buffer is filled before told looks at it. Both must
    // precede the decoding, which destroys the text.
    told(key, KeyRead::Reader::Binary, nullptr, lookUp(key, defaultText), 0.0);
    // Decoded in place: byte i is written at i while pairs are read at 2i and 2i + 1.
    size_t pairs = std::strlen(valueBuffer_) / 2;
    auto* bytes = reinterpret_cast<uint8_t*>(valueBuffer_);
    for (size_t i = 0; i < pairs; ++i) {
        // Both letters are taken out before the byte is stored, since for i = 0 the store hits the
        // first of them. "kd" gives 10 + 16 * 3 = 58.
        int low = valueBuffer_[2 * i] - 'a';
        int high = valueBuffer_[2 * i + 1] - 'a';
        bytes[i] = static_cast<uint8_t>(16 * high + low);
    }
    count = pairs;
    return bytes;
}

// No table row, observer or message is involved; the caller decides what an empty result means.
std::optional<int32_t> parseSettingInt(std::string_view text) { return parseInt(text); }

std::optional<float> parseSettingFloat(std::string_view text) { return parseFloat(text); }

}  // namespace qv::settings
