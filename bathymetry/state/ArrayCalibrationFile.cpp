// Loading one side's angle calibration tables from "ArrayCalibration_%s_%s_%d.cal" and
// encoding them as the side's ArrayCalibrationMessage.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bathymetry/state/ArrayFileText.h"
#include "bathymetry/state/SonarArrayInfo.h"

namespace qv {

namespace {

// Table sections are searched from CalibrationTable0 up to and including this number.
constexpr int kLastSection = 99;
constexpr double kValueLimit = 8.0;
constexpr double kAngleLimit = 180.0;
// Stays below 32767, the int16_t maximum, so a table's largest value still fits after scaling.
constexpr double kFullScale = 3.2e4;

// The nearest integer, halves toward zero.
int16_t roundHalfTowardZero(double x) {
    // Adding slightly less than a half makes 2.5 become 2.9999999 and truncate to 2, while 2.6
    // gives 3; negative values mirror this. The callers' results stay within 18000 for angles and
    // 32000 for values, so the narrowing loses nothing.
    return static_cast<int16_t>(x >= 0 ? static_cast<int32_t>(x + 0.4999999) : static_cast<int32_t>(x - 0.4999999));
}

std::string_view skipSpace(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// A number as "%f" reads it at the start of s; s moves past it.
std::optional<double> readNumber(std::string_view& s) {
    s = skipSpace(s);
    // std::from_chars takes no leading plus sign, so one is removed here. In "+-5" it stays, and
    // the parse fails instead of reading -5.
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr == s.data()) return std::nullopt;
    s.remove_prefix(static_cast<size_t>(ptr - s.data()));
    return v;
}

// An integer as "%d" reads it at the start of the line.
std::optional<int32_t> readCount(std::string_view s) {
    s = skipSpace(s);
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Text after the digits is ignored, so "12 entries" gives 12.
    if (ec != std::errc() || ptr == s.data()) return std::nullopt;
    return v;
}

// section is the number in the section's name, which can differ from the table's place in the list
// when numbers are left out.
struct Table {
    int section = 0;
    std::vector<double> values;
};

}  // namespace

// Finds the side's file from its part and serial number, reads it whole and leaves parsing and
// storing to takeCalibrationText(), which repeats the side and information checks because it can
// be called with text directly.
ArrayInfoResult SonarArrayInfo::loadCalibration(int side, std::string_view folder) {
    if (side != 0 && side != 1) return fail(INVALID_PARAMETER, arrayErrorText("Invalid Side (%d) Expected 0 or 1", side));
    if (!info_) return fail(NOARRAYINFO, "Array Info Not Present");
    ArrayInfoResult named = NONE;
    const std::string fileName = calibrationFileName(side, named);
    if (named != NONE) {
        // The failure code alone does not say which number to show, so the part number is tested
        // again; if it is valid, the serial number is the bad one.
        const ArrayInformationBlock b = informationBlock();
        const bool partBad = !isArrayIdentifier(fieldText(b.partNumber[side]));
        const std::string shown(fieldText(partBad ? b.partNumber[side] : b.serialNumber[side]));
        return fail(named, arrayErrorText(partBad ? "Part Number %d Invalid (%s)" : "Serial Number %d Invalid (%s)", side,
                                  shown.c_str()));
    }
    const std::string path = arrayFilePath(folder, fileName);
    const std::optional<std::string> text = ArrayFileText::readFile(path);
    if (!text) return fail(NOFILE, arrayErrorText("Cal File - Cannot Open File %s", path.c_str()));
    return takeCalibrationText(side, *text);
}

// Checks the text against the array information, collects the tables and encodes them as one
// message. Each failure returns before calibration_ is assigned, so the side keeps the calibration
// message it had.
ArrayInfoResult SonarArrayInfo::takeCalibrationText(int side, std::string_view text) {
    if (side != 0 && side != 1) return fail(INVALID_PARAMETER, arrayErrorText("Invalid Side (%d) Expected 0 or 1", side));
    if (!info_) return fail(NOARRAYINFO, "Array Info Not Present");
    const ArrayFileText file(text);
    CalibrationBlock block{};
    // Cut one short of the field size, so the zeroed block keeps a terminating null after the
    // text.
    std::string part = file.string("Main", "PartNumber", "0").substr(0, kArrayTextChars - 1);
    std::string serial = file.string("Main", "SerialNumber", "0").substr(0, kArrayTextChars - 1);
    std::memcpy(block.partNumber, part.data(), part.size());
    std::memcpy(block.serialNumber, serial.data(), serial.size());
    const float frequency = file.real("Main", "Frequency", 0.0f);
    const float spacing = file.real("Main", "ElementSpacing", 0.0f);
    const int32_t tables = file.integer("Main", "NumberOfCalibrationTables", 0);

    // A frequency or spacing the file gives replaces the side's value in the information.
    ArrayInformationBlock info = informationBlock();
    if (frequency > 0.0f) info.frequency[side] = frequency;
    if (spacing > 0.0f) info.spacing[side] = spacing;
    // Taken after the replacement above, so a file without a frequency or spacing sends the side's
    // existing values.
    block.frequency = info.frequency[side];
    block.elementSpacing = info.spacing[side];
    const auto infoBytes = info.bytes();
    std::memcpy(info_->body().data(), infoBytes.data(), infoBytes.size());

    if (fieldText(block.partNumber) != fieldText(info.partNumber[side]))
        return fail(SN_OR_PN_MISMATCH, arrayErrorText("Part Number in Cal File Does Not Match Array Info Value %s vs. %s",
                                              part.c_str(), std::string(fieldText(info.partNumber[side])).c_str()));
    if (fieldText(block.serialNumber) != fieldText(info.serialNumber[side]))
        return fail(SN_OR_PN_MISMATCH, arrayErrorText("Serial Number in Cal File Does Not Match Array Info Value %s vs. %s",
                                              serial.c_str(), std::string(fieldText(info.serialNumber[side])).c_str()));
    if (tables < 1 || tables > kMaxCalibrationTables)
        return fail(INVALID_NUMBER_OF_CAL_TABLES,
                    arrayErrorText("Invalid Number of Cal Tables (%d) Expected 1..%d", tables, kMaxCalibrationTables));

    int32_t entries = 0;  // N, from the first table
    std::vector<double> angles;
    std::vector<Table> found;
    // Section numbers may have gaps. With 2 tables announced and sections 0, 3 and 7 present, 0
    // and 3 are taken and the loop ends before 7.
    for (int section = 0; section <= kLastSection && static_cast<int32_t>(found.size()) < tables; ++section) {
        const std::vector<std::string> lines = file.sectionLines("CalibrationTable" + std::to_string(section));
        if (lines.empty()) continue;
        const bool first = found.empty();
        const std::optional<int32_t> count = readCount(lines.front());
        // The first table sets the count that later ones must match; for the first itself only the
        // range check can fail.
        const int32_t expected = first ? count.value_or(0) : entries;
        if (!count || *count < kMinCalibrationEntries || *count > kMaxCalibrationEntries || *count != expected)
            return fail(INVALID_NUMBER_OF_ENTRIES,
                        arrayErrorText("Cal Number of Entries Does Not Match or Invalid Expected Value %d vs. %d", expected,
                               count.value_or(0)));
        if (first) entries = *count;
        Table table{section, {}};
        for (size_t l = 1; l < lines.size() && static_cast<int32_t>(table.values.size()) < entries; ++l) {
            std::string_view rest = lines[l];
            const std::optional<double> angle = readNumber(rest);
            const std::optional<double> value = angle ? readNumber(rest) : std::nullopt;
            // A line without two readable numbers is skipped and uses up no entry number.
            if (!value) continue;
            const int entry = static_cast<int>(table.values.size());
            // Written as negated range tests so that a NaN, which std::from_chars can return, is
            // rejected too.
            if (!(*value >= -kValueLimit && *value <= kValueLimit) || !(*angle >= -kAngleLimit && *angle <= kAngleLimit))
                return fail(INVALID_TABLE_ENTRY, arrayErrorText("Cal Invalid Entry %d (%7.3f) Expected +-%7.3f for Angle %7.3f",
                                                        entry, *value, kValueLimit, *angle));
            if (first) {
                // Angles must rise strictly: a repeated angle fails as well as a falling one.
                if (!angles.empty() && !(*angle > angles.back()))
                    return fail(ENTRIES_NOT_MONOTONIC, arrayErrorText("Cal Entries Not Monotonic for Entry %d (%7.3f vs. %7.3f)",
                                                              entry, *angle, angles.back()));
                angles.push_back(*angle);
            } else if (*angle != angles[static_cast<size_t>(entry)]) {
                // The comparison is exact: 1.5 and 1.50 parse to the same double and agree, while
                // 1.5 and 1.501 do not.
                return fail(ANGLEINDICES_MISMATCHTABLE0, "");
            }
            table.values.push_back(*value);
        }
        // A section that ends early would reach the engine padded with zeros.
        if (static_cast<int32_t>(table.values.size()) < entries)
            return fail(INVALID_NUMBER_OF_ENTRIES,
                        arrayErrorText("Cal Number of Entries Does Not Match or Invalid Expected Value %d vs. %d", entries,
                               static_cast<int>(table.values.size())));
        found.push_back(std::move(table));
    }
    // Reached with too few tables when the search ran through the last section number without
    // finding all that were announced.
    if (static_cast<int32_t>(found.size()) < tables)
        return fail(NUMBER_OF_TABLES_MISMATCH,
                    arrayErrorText("Cal Number of Tables Mismatch %d vs. %d", static_cast<int>(found.size()), tables));

    block.tables = tables;
    block.entries = entries;
    const size_t bodySize = calibrationBodySize(tables, entries);
    SonarMessagePtr message = makeMessage(ArrayCalibrationMessage, static_cast<uint32_t>(bodySize), CommandReply);
    if (!message) return fail(OTHER_ERROR, "");
    message->header.subsystem = static_cast<uint8_t>(subsystem_);
    message->header.channel = static_cast<uint8_t>(side);
    std::vector<int16_t> words;
    // One row of angles plus one row per table: 3 tables of 100 entries make 400 words.
    words.reserve(static_cast<size_t>(entries) * static_cast<size_t>(tables + 1));
    // Angles go out in hundredths of a degree, so 180 becomes 18000.
    for (double a : angles) words.push_back(roundHalfTowardZero(a * 100.0));
    for (size_t t = 0; t < found.size(); ++t) {
        // Starting at 1.0 avoids a division by zero for an all-zero table and leaves tables with
        // smaller values at the scale of 1.0.
        double largest = 1.0;
        for (double v : found[t].values) largest = std::max(largest, std::fabs(v));
        block.sections[t] = static_cast<uint16_t>(found[t].section);
        // The factor turns a word back into its value. With a largest value of 4.0 it is 0.000125;
        // a value of 2.0 is stored as 16000, and 16000 times 0.000125 is 2.0.
        block.factors[t] = static_cast<float>(largest / kFullScale);
        for (double v : found[t].values) words.push_back(roundHalfTowardZero(v * kFullScale / largest));
    }
    std::memcpy(message->body().data(), &block, sizeof block);
    // The words follow the block: the angles first, then each table's values in the order of
    // block.sections.
    std::memcpy(message->body().data() + kCalibrationBlockSize, words.data(), words.size() * sizeof(int16_t));
    // Stored only once the body is complete, and the change count moves after it.
    calibration_[static_cast<size_t>(side)] = std::move(message);
    ++changeCount_;
    return NONE;
}

}  // namespace qv
