#pragma once
// The record through which every subsystem reads and writes its settings section.
//
// A ProfileSection names a section and, optionally, a private INI file; without one it uses
// the application profile of the program's Profile (ProfileFiles.h). Readers return values through the record's own
// 200-character value buffer: a returned pointer stays valid until the next read through the
// same record. A record belongs to the thread that uses it; the files are shared and the
// store serialises access to each.
//
// A key absent from the file is recognised by reading it with the sentinel text as default;
// the or-store readers then write the default back, so that a settings file fills itself with
// every key the program knows the first time it is used. A key whose value is the sentinel
// text therefore reads as absent.
//
// Numbers are written and parsed without regard to the process locale, so a file written on
// one machine reads the same on any other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings/NumericKeys.h"

namespace qv::settings {

class Profile;

// One key a reader asked for, as the census of the programs' settings sees it.
struct KeyRead {
    enum class Reader { Int, Hex, Float, Text, Binary };
    std::string_view path;     // the file ("" when the section names none)
    std::string_view section;
    std::string_view key;
    Reader reader;
    const NumericKey* row;     // the table's row of the key (number readers), else null
    std::string_view text;     // what was read: the file's text, else the default's
    bool present;              // whether the file holds the key
    double defaultValue;       // the number reader's default
};

// Told of every key read, on the reading thread; installed by tests only.
class KeyReadObserver {
public:
    virtual ~KeyReadObserver() = default;
    virtual void keyRead(const KeyRead& read) = 0;
};

class ProfileSection {
public:
    static constexpr size_t kNameChars = 100;   // section name and file path, NUL included
    static constexpr size_t kValueChars = 200;  // value buffer, NUL included
    static constexpr size_t kMaxBinaryBytes = 98;
    static constexpr size_t kMaxStoredDefault = 2048;  // longer defaults are not written back
    static constexpr std::string_view kAbsentText = "EMPTY_STRING_RETURN_TEST_VALUE_2011";

    // Keys go to the profile's application profile (or, with iniPath, to that file).
    explicit ProfileSection(const Profile& profile) : profile_(&profile) {}
    ProfileSection(const Profile& profile, std::string_view section) : profile_(&profile) {
        setSection(section);
    }
    ProfileSection(const Profile& profile, std::string_view section, std::string_view iniPath)
        : profile_(&profile) {
        setSectionAndFile(section, iniPath);
    }
    // A section of a private file named by iniPath, outside any program's profile: an empty
    // path names no file (reads give the defaults, writes fail).
    ProfileSection(std::string_view section, std::string_view iniPath) { setSectionAndFile(section, iniPath); }

    // Section name cut to 99 characters; keys go to the application profile.
    void setSection(std::string_view name);
    // Section and private file, each cut to 99 characters; an empty path means the
    // application profile.
    void setSectionAndFile(std::string_view name, std::string_view iniPath);

    const char* sectionName() const { return sectionName_; }
    const char* iniPath() const { return iniPath_; }

    // The key's value, else defaultText; cut to 199 characters.
    const char* readString(std::string_view key, std::string_view defaultText);
    // Whether the file holds the key (with any value but the sentinel text).
    bool holds(std::string_view key);
    bool writeString(std::string_view key, std::string_view text);

    // Absent key: the default. Integers read as C does with "%i": 0x1F is 31, 010 is 8.
    // Every number read is held to the key's row of the table (NumericKeys.h): a value outside
    // gives the row's rule, and the operator is told once per file and key which value was read
    // and which is used. Text that reads as no number of the type ("abc", "nan", "inf", "1e999",
    // an integer beyond 32 bits) lies outside every row: the default (a row's fixed value where
    // it has one), told the same way.
    // variant names the row of a key whose range depends on what else the program holds.
    int32_t readInt(std::string_view key, int32_t defaultValue, std::string_view variant = {});
    uint32_t readHex(std::string_view key, uint32_t defaultValue);
    float readFloat(std::string_view key, float defaultValue, std::string_view variant = {});

    // As above, but an absent key is written back with its default when store is set.
    int32_t readIntOrStore(std::string_view key, int32_t defaultValue, bool store);
    float readFloatOrStore(std::string_view key, float defaultValue, bool store);
    const char* readStringOrStore(std::string_view key, std::string_view defaultText, bool store);

    bool writeInt(std::string_view key, int32_t value);   // decimal
    bool writeHex(std::string_view key, uint32_t value);  // upper-case hex, no prefix
    bool writeFloat(std::string_view key, float value);   // six decimals

    // Binary values of up to 98 bytes as letter pairs: byte b is 'a' + b % 16, then
    // 'a' + b / 16. Length 0 writes an empty value; longer than 98 writes nothing (false).
    bool writeBinary(std::string_view key, const void* data, size_t length);
    // Decoded bytes in the value buffer and their count; the default data (length bytes) when
    // absent. A length above 98 gives null and count 0.
    const uint8_t* readBinary(std::string_view key, const void* defaultData, size_t length,
                              size_t& count);

    // Test seam: the observer told of every read from now on (null: none). The observer must
    // outlive the reads.
    static void setReadObserver(KeyReadObserver* observer);

private:
    bool isAbsent() const;
    // The key's text in the value buffer (the default text when absent); whether it is present.
    bool lookUp(std::string_view key, std::string_view defaultText);
    void told(std::string_view key, KeyRead::Reader reader, const NumericKey* row, bool present,
              double defaultValue) const;
    // The number read, held to the key's row.
    template <class T>
    T held(std::string_view key, KeyRead::Reader reader, std::optional<T> value, T defaultValue, bool present,
           std::string_view variant = {});
    struct Target {
        std::string path;  // empty: no file
        bool registry = false;
    };
    Target target() const;

    const Profile* profile_ = nullptr;
    char sectionName_[kNameChars] = {};
    char valueBuffer_[kValueChars] = {};
    char iniPath_[kNameChars] = {};
};

// The number readings of the readers above, for text read from files of other formats: an
// integer as "%i" reads it (text after the number ignored; outside 32 bits nothing), a real
// as "%f" does (finite values only).
std::optional<int32_t> parseSettingInt(std::string_view text);
std::optional<float> parseSettingFloat(std::string_view text);

}  // namespace qv::settings
