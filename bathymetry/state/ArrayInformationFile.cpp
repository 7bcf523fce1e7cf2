// Loading the array information from "SonarArrayInfo.ini".

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "bathymetry/state/ArrayFileText.h"
#include "bathymetry/state/BathyParameters.h"
#include "bathymetry/state/SonarArrayInfo.h"

namespace qv {

namespace {

// "FORE" and a text beginning with "1" give 1, "AFT" and a text beginning with "0" give 0,
// anything else 2.
uint8_t mountingDirectionOf(std::string text) {
    // The words must match whole after upper-casing, while for digits the first character decides:
    // "aft" gives 0, "1 x" gives 1, "forward" gives 2, which the range check in
    // takeArrayInformationText refuses.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (text == "FORE" || text.starts_with("1")) return 1;
    if (text == "AFT" || text.starts_with("0")) return 0;
    return 2;
}

// At most 15 characters are copied into the zeroed field, so the last byte stays NUL and the bytes
// behind a short text are 0; a 20-character serial number keeps its first 15.
void copyText(char (&field)[16], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

}  // namespace

// Reads the file whole and hands its text to takeArrayInformationText, which does the parsing and
// the checks. fromFile_ is set before the read, so a missing file leaves it set too.
ArrayInfoResult SonarArrayInfo::loadArrayInformation(std::string_view folder) {
    fromFile_ = true;
    const std::string path = arrayFilePath(folder, kInformationFile);
    const std::optional<std::string> text = ArrayFileText::readFile(path);
    if (!text) return fail(NOFILE, arrayErrorText("File %s Not Found", path.c_str()));
    return takeArrayInformationText(*text);
}

// Fills a local block from the section of the current subsystem, checks it, and only then replaces
// info_. With subsystem_ 20 the section is "ArrayInformation20", and the keys end in 0 or 1 for
// the side. A missing section is no separate case: the serial number falls back to "0" and is
// refused by the first check.
ArrayInfoResult SonarArrayInfo::takeArrayInformationText(std::string_view text) {
    fromFile_ = true;
    const ArrayFileText file(text);
    const std::string section = "ArrayInformation" + std::to_string(subsystem_);
    ArrayInformationBlock b{};
    for (int s = 0; s < 2; ++s) copyText(b.serialNumber[s], file.string(section, "SerialNumber" + std::to_string(s), "0"));
    for (int s = 0; s < 2; ++s) copyText(b.partNumber[s], file.string(section, "PartNumber" + std::to_string(s), "0"));
    for (int s = 0; s < 2; ++s) b.elements[s] = file.integer(section, "ArrayElements" + std::to_string(s), 0);
    for (int s = 0; s < 2; ++s) b.spacing[s] = file.real(section, "ElementSpacing" + std::to_string(s), 0.0f);
    for (int s = 0; s < 2; ++s) b.frequency[s] = file.real(section, "Frequency" + std::to_string(s), 0.0f);
    // Unlike elements, spacing and frequency, whose fallback 0 fails the checks below, an absent
    // angle gets a usable 30 degrees.
    for (int s = 0; s < 2; ++s) b.installAngle[s] = file.real(section, "InstallationAngle" + std::to_string(s), 30.0f);
    // A file without the offset reads as the ten-element arrays' default.
    for (int s = 0; s < 2; ++s)
        b.horizontalOffset[s] =
            file.real(section, "InstallationHorizontalOffset" + std::to_string(s), kTenElementHorizontalOffset);
    for (int s = 0; s < 2; ++s)
        b.mountingDirection[s] = mountingDirectionOf(file.string(section, "MountingDirection" + std::to_string(s), "0"));

    for (int s = 0; s < 2; ++s) {
        // The check sees the text as stored, after the cut to 15 characters.
        const std::string_view serial = fieldText(b.serialNumber[s]);
        if (!isArrayIdentifier(serial) || serial == "0")
            return fail(SN_OR_PN_BAD, arrayErrorText("Serial Number %d Invalid (%s)", s, std::string(serial).c_str()));
    }
    for (int s = 0; s < 2; ++s) {
        const std::string_view part = fieldText(b.partNumber[s]);
        if (!isArrayIdentifier(part) || part == "0")
            return fail(SN_OR_PN_BAD, arrayErrorText("Part Number %d Invalid (%s)", s, std::string(part).c_str()));
    }
    // The first failure decides the result: side 0 goes through all its numbers before side 1 is
    // looked at.
    for (int s = 0; s < 2; ++s) {
        if (b.elements[s] < 2 || b.elements[s] > 12)
            return fail(INVALD_NUMBER_OF_ELEMENTS,
                        arrayErrorText("Number of Elements %d Invalid (%d) Expected %d .. %d", s, b.elements[s], 2, 12));
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused as well.
        if (!(b.spacing[s] > 0.0f && b.spacing[s] <= 1.0f))
            return fail(INVALID_SPACING, arrayErrorText("Element Spacing %d Invalid (%7.3f) Expected %f .. %f", s,
                                                static_cast<double>(b.spacing[s]), 0.0, 1.0));
        if (!(b.frequency[s] > 0.0f))
            return fail(INVALID_FREQUENCY,
                        arrayErrorText("Frequency %d Invalid (%7.3f) Expected > 0", s, static_cast<double>(b.frequency[s])));
        if (!(b.installAngle[s] >= -180.0f && b.installAngle[s] <= 180.0f))
            return fail(INVALID_INSTALL_ANGLE, arrayErrorText("Install Angle %d Invalid (%7.3f) Expected -180.0 .. 180.0", s,
                                                      static_cast<double>(b.installAngle[s])));
        if (b.mountingDirection[s] > 1)
            return fail(INVALID_MOUNT_DIRECTION, arrayErrorText("Mounting Direction %d Invalid (%d) Expected 0 or 1", s,
                                                        static_cast<int>(b.mountingDirection[s])));
        if (!(b.horizontalOffset[s] >= 0.001f && b.horizontalOffset[s] <= 10.0f))
            return fail(INVALID_HORIZONTAL_OFFSET,
                        arrayErrorText("Horizontal Offset %d Invalid (%7.3f) Expected %7.3f .. %7.3f", s,
                               static_cast<double>(b.horizontalOffset[s]), 0.001, 10.0));
    }
    SonarMessagePtr message = buildInformationMessage(b);
    // A message that could not be built is reported before info_ and changeCount_ are assigned;
    // the count moves only once the new message is in place.
    if (!message) return fail(OTHER_ERROR, "");
    info_ = std::move(message);
    ++changeCount_;
    return NONE;
}

}  // namespace qv
