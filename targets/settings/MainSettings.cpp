/*
 * Moves the fields of MainSettings between memory and one section of an ini file. A table ties
 * each key name to a pointer to member and a kind. Loading walks that table; saving walks a
 * separate list of names and looks each one up in the table, so the two orders are independent. A
 * new setting therefore needs a table entry to be read, and its name in the second list as well to
 * be written. The counters have a shorter path that uses neither.
 */
#include "targets/settings/MainSettings.h"

#include <array>

#include "common/settings/ProfileSection.h"

namespace qv::glimmark {

namespace {

constexpr const char* kSection = "Main";

enum class Kind { Text, Int, Flag };

// The kind decides which member pointer is usable: text for Kind::Text, number for the other two,
// with the remaining one null. Test kind before dereferencing either.
struct Key {
    const char* name;
    Kind kind;
    std::string MainSettings::*text;
    int32_t MainSettings::*number;
};

constexpr Key text(const char* name, std::string MainSettings::*member) { return {name, Kind::Text, member, nullptr}; }
constexpr Key integer(const char* name, int32_t MainSettings::*member) { return {name, Kind::Int, nullptr, member}; }
constexpr Key flag(const char* name, int32_t MainSettings::*member) { return {name, Kind::Flag, nullptr, member}; }

// In the order the keys are read.
const std::array kReadOrder = {
    text("targetPath", &MainSettings::targetPath),
    integer("NextTarget", &MainSettings::nextTarget),
    integer("NextTargetOffset", &MainSettings::nextTargetOffset),
    integer("SequenceNumber", &MainSettings::sequenceNumber),
    text("candidatePath", &MainSettings::candidatePath),
    integer("NextCandidate", &MainSettings::nextCandidate),
    text("targetLogName", &MainSettings::targetLogName),
    text("nalvoTargetLogName", &MainSettings::nalvoTargetLogName),
    text("nalvoImageFilename", &MainSettings::nalvoImageFilename),
    text("nalvoFlagFilename", &MainSettings::nalvoFlagFilename),
    text("nalvoTargetName", &MainSettings::nalvoTargetName),
    flag("ASCIILog", &MainSettings::asciiLog),
    flag("ExcelLog", &MainSettings::excelLog),
    flag("ChannelOutput", &MainSettings::channelOutput),
    flag("LogHeaders", &MainSettings::logHeaders),
    flag("HiResDateTime", &MainSettings::hiResDateTime),
    flag("LogAltitude", &MainSettings::logAltitude),
    flag("LogFilename", &MainSettings::logFilename),
    flag("LogGroundRange", &MainSettings::logGroundRange),
    flag("LogHeading", &MainSettings::logHeading),
    flag("LogNavigationOffsets", &MainSettings::logNavigationOffsets),
    flag("LogPingNumber", &MainSettings::logPingNumber),
    flag("LogPitch", &MainSettings::logPitch),
    flag("LogRemarks", &MainSettings::logRemarks),
    flag("LogRoll", &MainSettings::logRoll),
    flag("LogSlantRange", &MainSettings::logSlantRange),
    flag("LogSonarPosition", &MainSettings::logSonarPosition),
    flag("LogSpeed", &MainSettings::logSpeed),
    flag("LogWaterSpeed", &MainSettings::logWaterSpeed),
    flag("LogLength", &MainSettings::logLength),
    flag("LogWidth", &MainSettings::logWidth),
    flag("LogArea", &MainSettings::logArea),
    flag("LogHeight", &MainSettings::logHeight),
    flag("LogShadowLength", &MainSettings::logShadowLength),
    flag("LogShadowRange", &MainSettings::logShadowRange),
    flag("VARDON", &MainSettings::vardon),
    flag("HullMount", &MainSettings::hullMount),
    integer("HeadingSource", &MainSettings::headingSource),
};

// In the order the keys are written; the flag file's name is only ever read.
const std::array kWriteOrder = {
    "targetPath", "NextTarget", "NextTargetOffset", "SequenceNumber", "candidatePath", "NextCandidate",
    "targetLogName", "nalvoTargetLogName", "nalvoImageFilename", "nalvoTargetName", "ASCIILog", "ExcelLog",
    "LogHeaders", "HiResDateTime", "LogAltitude", "LogFilename", "LogGroundRange", "LogHeading",
    "LogNavigationOffsets", "LogPingNumber", "LogPitch", "LogRemarks", "LogRoll", "LogSlantRange",
    "LogSonarPosition", "LogSpeed", "LogWaterSpeed", "LogLength", "LogWidth", "LogArea", "LogHeight",
    "LogShadowLength", "LogShadowRange", "ChannelOutput", "HullMount", "VARDON", "HeadingSource",
};

// Returns a pointer into kReadOrder, or null for an unknown name; the match is exact, case
// included. save dereferences the result directly, so each name in kWriteOrder must also have an
// entry in kReadOrder.
const Key* findKey(std::string_view name) {
    for (const Key& k : kReadOrder) {
        if (name == k.name) return &k;
    }
    return nullptr;
}

// Integers and flags are written alike: a flag goes out as stored, since only load reduces it to 0
// or 1.
bool writeKey(settings::ProfileSection& section, const MainSettings& s, const Key& k) {
    if (k.kind == Kind::Text) return section.writeString(k.name, s.*k.text);
    return section.writeInt(k.name, s.*k.number);
}

}  // namespace

void MainSettings::load(std::string_view iniPath) {
    settings::ProfileSection section(kSection, iniPath);
    for (const Key& k : kReadOrder) {
        if (k.kind == Kind::Text) {
            const std::string value = section.readString(k.name, "");
            // The limits count bytes. A path of 600 is refused and the field keeps its current
            // value, but a target name that is empty or 22 long is replaced by "Target", whatever
            // the field held before.
            const size_t limit = k.text == &MainSettings::nalvoTargetName ? kMaxTargetNameChars : kMaxPathChars;
            if (!value.empty() && value.size() <= limit) {
                this->*k.text = value;
            } else if (k.text == &MainSettings::nalvoTargetName) {
                nalvoTargetName = "Target";
            }
            continue;
        }
        // The field's current value is the fallback. A flag is then reduced: 5 and -1 both become
        // 1, 0 stays 0.
        const int32_t value = section.readInt(k.name, this->*k.number);
        this->*k.number = k.kind == Kind::Flag ? (value != 0 ? 1 : 0) : value;
    }
}

bool MainSettings::save(std::string_view iniPath) const {
    settings::ProfileSection section(kSection, iniPath);
    bool ok = true;
    // The write stands left of && so that it still runs after an earlier failure; with ok first,
    // one failed key would skip all the later ones.
    for (const char* name : kWriteOrder) ok = writeKey(section, *this, *findKey(name)) && ok;
    return ok;
}

bool MainSettings::saveCounters(std::string_view iniPath) const {
    settings::ProfileSection section(kSection, iniPath);
    // Both writes run before their results are combined, so a failed NextTarget does not keep
    // NextCandidate from being written.
    const bool target = section.writeInt("NextTarget", nextTarget);
    const bool candidate = section.writeInt("NextCandidate", nextCandidate);
    return target && candidate;
}

}  // namespace qv::glimmark
