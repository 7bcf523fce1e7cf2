// The texts of the information windows on captured targets, and when they are formatted.
#include <gtest/gtest.h>

#include "targets/info/InformationTexts.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::glimmark {
namespace {

// A missing row comes back as a text naming its id, so a wrong id fails the comparison with a
// readable message instead of dereferencing null.
std::string value(const InformationTexts& texts, int id) {
    const InfoRow* r = texts.row(id);
    return r ? r->value : "<no row " + std::to_string(id) + ">";
}
std::string label(const InformationTexts& texts, int id) {
    const InfoRow* r = texts.row(id);
    return r ? r->label : "<no row " + std::to_string(id) + ">";
}

// Gives each field its own recognisable number, so a row that reads the wrong field shows up in
// the expected text. The record and the measurement hold plain decimals, the main ping's header
// scaled integers.
std::unique_ptr<target> captured(bool subBottom = false, uint8_t channel = 1) {
    test::ScriptedTarget s;
    s.subBottom = subBottom;
    s.systemType = subBottom ? 5 : 75;
    s.channel = channel;
    auto t = test::capturedTarget(s);
    t->record.groundRange = 25.4;
    t->record.slantRange = 30.25;
    t->record.targetX = 1234.5;
    t->record.targetY = -6789.125;
    t->positionComputed = true;
    t->measurement.xDistance = 1.5;
    t->measurement.shadowRange = 4.25;
    t->measurement.height = 0.75;
    SonarDataHeader& d = t->mainPing()->data;
    // With units 1 the coordinates are read as thousandths: 500'000'123 is shown as 500000.12.
    // Altitude is scaled the same way, 8'250 giving 8.25, while heading is in hundredths of a
    // degree and course in whole degrees.
    d.coordinateUnits = 1;
    d.longitudeOrX = 500'000'123;
    d.latitudeOrY = -600'000'456;
    d.heading = 12345;
    d.course = 97;
    d.altitude = 8'250;
    d.pingNumber = 1'234'567'890;
    return t;
}

TEST(TargetInformation, MetricSideScanTarget) {
    auto t = captured(false, 0);
    MainSettings s;
    TargetInfoTexts texts;
    texts.update(t.get(), s);
    EXPECT_EQ(label(texts, 1022), "Target X:");
    EXPECT_EQ(label(texts, 1012), "Navigation Y:");
    EXPECT_EQ(value(texts, 1022), " 1234.50");
    // -6789.125 is exact in binary, so this is a true tie, and it goes to the even digit: .12, not
    // .13.
    EXPECT_EQ(value(texts, 1023), "-6789.12");
    EXPECT_EQ(value(texts, 1008), "    8.25");
    EXPECT_EQ(value(texts, 1009), "   25.40 P");
    EXPECT_EQ(value(texts, 1010), "   30.25 P");
    EXPECT_EQ(value(texts, 1011), "500000.12");
    EXPECT_EQ(value(texts, 1012), "-600000.46");
    EXPECT_EQ(value(texts, 1014), "  123.45");
    // Only the last eight digits of 1234567890 are shown.
    EXPECT_EQ(value(texts, 1024), "34567890");
    EXPECT_EQ(value(texts, 1103), "SideScan");

    t->mainPing()->header.channel = 1;
    // A confirmed altitude takes the place of the ping's 8.25, and heading source 1 shows the
    // course, 97, instead of the heading, 123.45. The same texts object is updated again, so the
    // old values must be replaced.
    t->record.bottomConfirmed = 1;
    t->record.confirmedAltitude = 7.5;
    s.headingSource = 1;
    texts.update(t.get(), s);
    EXPECT_EQ(value(texts, 1009), "   25.40 S");
    EXPECT_EQ(value(texts, 1008), "    7.50");
    EXPECT_EQ(value(texts, 1014), "   97.00");
}

// Units 2 count ten-thousandths of a minute, 600000 to the degree. 345678 left over after 12
// degrees is 34.5678 minutes. The sign is shown only as the letter: negative is W or S, positive E
// or N.
TEST(TargetInformation, GeographicUnitsGiveDegreesAndMinutes) {
    auto t = captured();
    SonarDataHeader& d = t->mainPing()->data;
    d.coordinateUnits = 2;
    d.longitudeOrX = -(12 * 600000 + 345678);  // 12 degrees 34.5678 minutes west
    d.latitudeOrY = 45 * 600000 + 12345;
    t->record.targetX = 3 * 600000 + 50000;
    t->record.targetY = -(7 * 600000 + 1000);
    TargetInfoTexts texts;
    texts.update(t.get(), MainSettings{});
    EXPECT_EQ(label(texts, 1022), "Target Lon:");
    EXPECT_EQ(label(texts, 1023), "Target Lat:");
    EXPECT_EQ(label(texts, 1011), "Navigation Lon:");
    EXPECT_EQ(value(texts, 1011), "  12 : 34.5678 W");
    EXPECT_EQ(value(texts, 1012), "  45 : 01.2345 N");
    EXPECT_EQ(value(texts, 1022), "   3 : 05.0000 E");
    EXPECT_EQ(value(texts, 1023), "   7 : 00.1000 S");

    // The units also choose which pair of offsets is shown: here the longitude and latitude
    // offsets, with metric units the X and Y ones, where row 1017 reads 1.50.
    NavOffsetsTexts offsets;
    offsets.update(t.get(), MainSettings{});
    EXPECT_EQ(label(offsets, 1017), "Lon Offset:");
    EXPECT_EQ(value(offsets, 1017), "   -0.50");  // lonOffset of the scripted offsets
    EXPECT_EQ(value(offsets, 1018), "    0.25");
}

TEST(TargetInformation, UnknownUnitsKeepTheNavigationTexts) {
    auto t = captured();
    TargetInfoTexts texts;
    texts.update(t.get(), MainSettings{});
    // The first update, with units 1, provides the text that must survive. Units 7 match no known
    // format, so the second update on the same object leaves the row as it was.
    const std::string before = value(texts, 1011);
    t->mainPing()->data.coordinateUnits = 7;
    texts.update(t.get(), MainSettings{});
    EXPECT_EQ(value(texts, 1011), before);
    EXPECT_EQ(label(texts, 1011), "Navigation X:");
}

TEST(InformationWindows, SubBottomTargetShowsNAWhereThereIsNoShadowOrSide) {
    auto t = captured(true);
    MainSettings s;
    TargetInfoTexts info;
    MeasurementTexts measurements;
    NavOffsetsTexts offsets;
    info.update(t.get(), s);
    measurements.update(t.get(), s);
    offsets.update(t.get(), s);
    EXPECT_EQ(value(info, 1009), "NA");
    EXPECT_EQ(value(info, 1010), "NA");
    EXPECT_EQ(value(info, 1103), "Sub-Bottom");
    for (int id : {1073, 1074, 1075}) EXPECT_EQ(value(measurements, id), "NA") << id;
    // The X distance is still measured on a sub-bottom target, so only the rows for shadow and
    // height turn to NA.
    EXPECT_EQ(value(measurements, 1067), "    1.50 Meters");
    EXPECT_EQ(value(offsets, 1027), "NA");
    EXPECT_EQ(value(offsets, 1026), "   12.00");

    // The same text objects now get a side-scan target, so every NA checked here has to give way
    // to a number.
    auto side = captured();
    measurements.update(side.get(), s);
    offsets.update(side.get(), s);
    EXPECT_EQ(value(measurements, 1073), "    4.25 Meters");
    EXPECT_EQ(value(measurements, 1075), "    0.75 Meters");
    EXPECT_EQ(value(offsets, 1027), "    4.00");
    EXPECT_EQ(label(offsets, 1017), "X Offset:");
    EXPECT_EQ(value(offsets, 1017), "    1.50");
}

// The coordinate units come from the main ping's header. Without that ping the labels fall back to
// Lon and Lat and the values to NA, while row 1019 still gets a number because it does not need
// the ping.
TEST(InformationWindows, TargetWithoutMainPingShowsNAInTheFirstRows) {
    target t;  // no pings: no main ping
    MainSettings s;
    TargetInfoTexts info;
    NavOffsetsTexts offsets;
    info.update(&t, s);
    offsets.update(&t, s);
    EXPECT_EQ(value(info, 1022), "NA");
    EXPECT_EQ(value(info, 1023), "NA");
    EXPECT_EQ(label(info, 1022), "Target Lon:");
    EXPECT_EQ(value(offsets, 1017), "NA");
    EXPECT_EQ(value(offsets, 1018), "NA");
    EXPECT_EQ(label(offsets, 1017), "Lon Offset:");
    EXPECT_EQ(label(offsets, 1018), "Lat Offset:");
    EXPECT_EQ(value(offsets, 1019), "    0.00");
}

// Before any update each window has its own starting text: NA, 0.0 or nothing. The temporaries are
// fine here because value and label return copies.
TEST(InformationWindows, InitialTexts) {
    EXPECT_EQ(value(TargetInfoTexts{}, 1024), "NA");
    EXPECT_EQ(label(TargetInfoTexts{}, 1022), "Target Lon:");
    EXPECT_EQ(value(MeasurementTexts{}, 1072), "0.0");
    EXPECT_EQ(value(NavOffsetsTexts{}, 1017), "");
}

// refresh formats only when needed and updates() counts how often it did, so the counts below are
// exact: 0, 1, 1, 2, 3, 4, 5, 5.
TEST(InformationWindows, ReformatOnlyWhenAShownValueChanged) {
    auto t = captured();
    MainSettings s;
    TargetInfoTexts texts;
    texts.refresh(nullptr, s);
    EXPECT_EQ(texts.updates(), 0) << "nothing shown, nothing to change";
    texts.refresh(t.get(), s);
    EXPECT_EQ(texts.updates(), 1);
    EXPECT_TRUE(texts.textsChanged());
    // The flag stays set until the caller clears it. Without this call the EXPECT_FALSE after the
    // five idle refreshes would fail.
    texts.clearTextsChanged();
    for (int i = 0; i < 5; ++i) texts.refresh(t.get(), s);
    EXPECT_EQ(texts.updates(), 1);
    EXPECT_FALSE(texts.textsChanged());

    // A shown value, a setting the texts read, the target itself.
    t->record.groundRange = 26;
    texts.refresh(t.get(), s);
    EXPECT_EQ(texts.updates(), 2);
    EXPECT_EQ(value(texts, 1009), "   26.00 S");
    s.headingSource = 1;
    texts.refresh(t.get(), s);
    EXPECT_EQ(texts.updates(), 3);
    EXPECT_EQ(value(texts, 1014), "   97.00");
    // The new target has a ground range of 25.4 again, while the texts stand at 26.00, so a shown
    // value changes along with the target.
    auto other = captured();
    texts.refresh(other.get(), s);
    EXPECT_EQ(texts.updates(), 4);

    // The target goes: "NA" once, then nothing more to do.
    texts.refresh(nullptr, s);
    EXPECT_EQ(texts.updates(), 5);
    EXPECT_EQ(value(texts, 1024), "NA");
    texts.refresh(nullptr, s);
    EXPECT_EQ(texts.updates(), 5);
}

TEST(InformationWindows, PositionNeverWorkedOutIsNoPosition) {
    auto t = captured();
    // targetX and targetY still hold 1234.5 and -6789.125. The flag alone decides that they are
    // not shown, and the navigation rows do not depend on it.
    t->positionComputed = false;
    TargetInfoTexts texts;
    texts.update(t.get(), MainSettings{});
    EXPECT_EQ(value(texts, 1022), "NA");
    EXPECT_EQ(value(texts, 1023), "NA");
    EXPECT_EQ(value(texts, 1011), "500000.12") << "the navigation is known";
}

}  // namespace
}  // namespace qv::glimmark
