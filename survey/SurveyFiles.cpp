/*
 * Converts survey and team records to and from INI documents. Reading always yields a full record:
 * a number that is absent, unreadable or out of range is replaced by its default, and a missing
 * text becomes empty. Writing is all or nothing: a Writer collects the keys and hands out a
 * document only if every one could be stored. The parts common to both kinds of file go through
 * shared templates, so a key name changed in a read helper must change in its put counterpart too.
 */
#include "survey/SurveyFiles.h"

#include <charconv>
#include <string>

#include "common/settings/ProfileSection.h"
#include "survey/SurveyNames.h"

namespace qv {

namespace {

using settings::IniDocument;

// An absent key and an empty value look the same to the caller.
std::string text(const IniDocument& file, std::string_view section, std::string_view key) {
    return file.get(section, key).value_or(std::string());
}

// An integer of the file ("%i"), the default when absent, unreadable or outside [min, max].
int32_t integer(const IniDocument& file, std::string_view section, std::string_view key, int32_t fallback,
                int32_t min, int32_t max) {
    const auto value = file.get(section, key);
    // The parse result is itself optional, so a missing key and unreadable text both end in the
    // fallback below.
    const auto n = value ? settings::parseSettingInt(*value) : std::nullopt;
    return n && *n >= min && *n <= max ? *n : fallback;
}

// A real of the file ("%f"), the default when absent, unreadable or outside [0, below).
float real(const IniDocument& file, std::string_view section, std::string_view key, float fallback, float below) {
    const auto value = file.get(section, key);
    const auto f = value ? settings::parseSettingFloat(*value) : std::nullopt;
    // A NaN fails both comparisons and so gives the default as well.
    return f && *f >= 0.0f && *f < below ? *f : fallback;
}

// Codes 0 to 3 are accepted; anything else reads as 1.
int32_t unitCode(const IniDocument& file, std::string_view key) {
    return integer(file, "Units", key, 1, 0, 3);
}

// Six decimals in fixed notation, whatever the locale: 150 becomes "150.000000". The largest float
// has 39 digits before the point, so with sign, point and decimals it takes 47 characters and fits
// the buffer.
std::string formatReal(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000000");
}

// Keys added in the order given; false as soon as one cannot be stored.
class Writer {
public:
    // A refused key does not stop the caller: later puts still run, but ok_ stays false and done()
    // returns nothing. Callers can therefore list their keys without checking each one.
    void put(std::string_view section, std::string_view key, std::string_view value) {
        if (!settings::IniDocument::isStorable(section, key, value)) ok_ = false;
        else file_.set(section, key, value);
    }
    // The number overloads only format; both go through the text overload, so the storable check
    // covers them too.
    void put(std::string_view section, std::string_view key, int32_t value) { put(section, key, std::to_string(value)); }
    void put(std::string_view section, std::string_view key, float value) { put(section, key, formatReal(value)); }
    // Moves the document out, so it is to be called once, after the last put.
    std::optional<IniDocument> done() { return ok_ ? std::optional<IniDocument>(std::move(file_)) : std::nullopt; }

private:
    IniDocument file_;
    bool ok_ = true;
};

// The letterhead, logo and palette names both kinds of file hold in section "Team", and the
// three unit codes both end with: the members are named alike in both records.
template <typename Record>
void readTeamFileNames(const IniDocument& file, Record& r) {
    r.letterheadFile = usableNameOrEmpty(text(file, "Team", "LetterheadFile"));
    r.logoFile = usableNameOrEmpty(text(file, "Team", "LogoFile"));
    r.paletteFile = usableNameOrEmpty(text(file, "Team", "ColorPaletteFile"));
}

// Record may be either type as long as it has members of these names; the compiler checks this at
// each use.
template <typename Record>
void readUnits(const IniDocument& file, Record& r) {
    r.rangeUnits = unitCode(file, "RangeUnits");
    r.depthUnits = unitCode(file, "DepthUnits");
    r.speedUnits = unitCode(file, "SpeedUnits");
}

// The team description is left out here because the two records name that member differently.
template <typename Record>
void putTeamFileNames(Writer& w, const Record& r) {
    w.put("Team", "LetterheadFile", r.letterheadFile);
    w.put("Team", "LogoFile", r.logoFile);
    w.put("Team", "ColorPaletteFile", r.paletteFile);
}

template <typename Record>
void putUnits(Writer& w, const Record& r) {
    w.put("Units", "RangeUnits", r.rangeUnits);
    w.put("Units", "DepthUnits", r.depthUnits);
    w.put("Units", "SpeedUnits", r.speedUnits);
}

}  // namespace

// The last two arguments of real() are the default and an upper limit that is itself excluded: a
// MaximumRange of 199.5 is kept, while 200 reads as 0. For integer() both limits are included, so
// survey types 0 and 7 are accepted and 8 becomes 3.
SurveyRecord readSurveyFile(const IniDocument& file) {
    SurveyRecord r;
    r.name = text(file, "Survey", "Name");
    r.surveyType = integer(file, "Survey", "SurveyType", 3, 0, 7);
    r.dateTime = integer(file, "Survey", "DateTime", 0, 0, INT32_MAX);
    r.maximumRange = real(file, "Survey", "MaximumRange", 0.0f, 200.0f);
    r.lowFrequencyRange = real(file, "Survey", "RangeLF", 150.0f, 450.0f);
    r.highFrequencyRange = real(file, "Survey", "RangeHF", 150.0f, 450.0f);
    r.maximumSpeed = real(file, "Survey", "MaximumSpeed", 5.0f, 12.0f);
    r.depth = real(file, "Survey", "Depth", 1.0f, 1000.0f);
    r.descriptionFile = usableNameOrEmpty(text(file, "Survey", "DescriptionFile"));
    r.teamName = text(file, "Team", "Name");
    readTeamFileNames(file, r);
    r.teamDescriptionFile = usableNameOrEmpty(text(file, "Team", "DescriptionFile"));
    readUnits(file, r);
    return r;
}

// The team's own name and description land in name and descriptionFile here, but in teamName and
// teamDescriptionFile of a survey record, though section and keys are the same.
TeamRecord readTeamFile(const IniDocument& file) {
    TeamRecord r;
    r.name = text(file, "Team", "Name");
    readTeamFileNames(file, r);
    r.descriptionFile = usableNameOrEmpty(text(file, "Team", "DescriptionFile"));
    readUnits(file, r);
    return r;
}

// Numbers are written as the record holds them; the ranges are applied on reading only. Version is
// a constant that readSurveyFile does not look at.
std::optional<IniDocument> surveyFile(const SurveyRecord& r) {
    Writer w;
    w.put("Survey", "Name", r.name);
    w.put("Survey", "SurveyType", r.surveyType);
    w.put("Survey", "DateTime", r.dateTime);
    w.put("Survey", "Version", 1);
    w.put("Survey", "MaximumRange", r.maximumRange);
    w.put("Survey", "RangeLF", r.lowFrequencyRange);
    w.put("Survey", "RangeHF", r.highFrequencyRange);
    w.put("Survey", "MaximumSpeed", r.maximumSpeed);
    w.put("Survey", "Depth", r.depth);
    w.put("Survey", "DescriptionFile", r.descriptionFile);
    w.put("Team", "Name", r.teamName);
    putTeamFileNames(w, r);
    w.put("Team", "DescriptionFile", r.teamDescriptionFile);
    putUnits(w, r);
    return w.done();
}

// Uses the same Team keys as a survey file, plus a Version of its own in that section.
std::optional<IniDocument> teamFile(const TeamRecord& r) {
    Writer w;
    w.put("Team", "Name", r.name);
    putTeamFileNames(w, r);
    w.put("Team", "Version", 1);
    w.put("Team", "DescriptionFile", r.descriptionFile);
    putUnits(w, r);
    return w.done();
}

// Both names are checked before either is set, so on false the document is unchanged and never
// holds the new survey name with the old team name. Other keys are not touched by these calls.
bool setSurveyAndTeamNames(IniDocument& file, std::string_view surveyName, std::string_view teamName) {
    if (!IniDocument::isStorable("Survey", "Name", surveyName) || !IniDocument::isStorable("Team", "Name", teamName))
        return false;
    file.set("Survey", "Name", surveyName);
    file.set("Team", "Name", teamName);
    return true;
}

}  // namespace qv
