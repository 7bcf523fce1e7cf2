/*
 * Checks how ProfileSection reads and writes typed values in one section of an INI file, and which
 * file it uses. The fixture points a Profile at a settings file in a temporary folder and opens
 * the section "General" on it. Values go in through the section's writers or as whole files, come
 * back through its typed readers, and are compared with what IniStore finds in the file. The range
 * test also counts recorded message boxes; that service is one shared instance, so its records are
 * cleared before each reading that is judged. Later tests build further profiles and sections to
 * follow the choice between private file, application profile and config folder.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <iterator>
#include <cstring>
#include <string>

#include "common/settings/IniStore.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"
#include "tests/support/TempDir.h"

namespace qv::settings {
namespace {

using test::TempDir;

// Gives each test a fresh profile and section, as GoogleTest builds a new fixture object per test.
// The member order matters: ps is constructed from profile, so profile has to be declared before
// it.
class ProfileSectionTest : public test::TempDirTest {
protected:
    void SetUp() override {
        path = tmp.file("settings.ini");
        profile.setApplicationProfile(path);
        ps.setSection("General");
    }
    // Looks past the section's defaults and number parsing at the text in the file. "<absent>"
    // keeps a missing key apart from a key with an empty value, which comes back as "".
    std::string fileValue(const char* key) {
        return IniStore::global().read(path, "General", key).value_or("<absent>");
    }
    // The file fileValue looks in. A test that moves the profile to another file has to change
    // this as well, since the two are not linked.
    std::string path;
    Profile profile;
    ProfileSection ps{profile};
};

// The plain readers return the default and leave the file alone; the OrStore readers write it when
// their last argument is true. The plain read comes first because the storing read would create
// the key whose absence is checked.
TEST_F(ProfileSectionTest, AbsentKeyGivesTheDefaultAndOrStoreWritesItBack) {
    EXPECT_EQ(ps.readInt("ProcessorQueueSize", 4000), 4000);
    EXPECT_EQ(fileValue("ProcessorQueueSize"), "<absent>") << "plain readers never write";
    EXPECT_EQ(ps.readIntOrStore("ProcessorQueueSize", 4000, true), 4000);
    EXPECT_EQ(fileValue("ProcessorQueueSize"), "4000");
    EXPECT_FLOAT_EQ(ps.readFloatOrStore("Speed", 1.5f, true), 1.5f);
    // Floats are written with six decimals, so a default of 1.5 lands in the file as 1.500000.
    EXPECT_EQ(fileValue("Speed"), "1.500000");
    EXPECT_STREQ(ps.readStringOrStore("Folder", ".\\Data", true), ".\\Data");
    EXPECT_EQ(fileValue("Folder"), ".\\Data");
    EXPECT_EQ(ps.readIntOrStore("NotStored", 3, false), 3);
    EXPECT_EQ(fileValue("NotStored"), "<absent>");

    // This default has exactly the first length that is no longer stored. The caller still gets
    // its text, cut to 199 characters, so the cut on return and the limit on storing are separate
    // rules.
    std::string longDefault(ProfileSection::kMaxStoredDefault, 'x');
    EXPECT_EQ(std::strlen(ps.readStringOrStore("Long", longDefault, true)), 199u);
    EXPECT_EQ(fileValue("Long"), "<absent>")
        << "defaults of 2048 characters or more stay unwritten";
}

// A key holding the sentinel text exists in the file but counts as missing for numbers and strings
// alike. The two reads that do not store come first, as they leave the sentinel in place for the
// storing read to replace with 12.
TEST_F(ProfileSectionTest, SentinelTextReadsAsAbsent) {
    ps.writeString("Key", ProfileSection::kAbsentText);
    EXPECT_EQ(ps.readIntOrStore("Key", 12, false), 12);
    EXPECT_STREQ(ps.readStringOrStore("Key", "dflt", false), "dflt");
    EXPECT_EQ(ps.readIntOrStore("Key", 12, true), 12);
    EXPECT_EQ(fileValue("Key"), "12") << "written back like any absent key";
}

TEST_F(ProfileSectionTest, KeysAndSectionsMatchWithoutRegardToCase) {
    ps.writeInt("CouplingDecimator", 6);
    EXPECT_EQ(ps.readInt("couplingDecimator", 0), 6);
    ProfileSection lower(profile, "general");
    EXPECT_EQ(lower.readIntOrStore("COUPLINGDECIMATOR", 0, true), 6);
    // The storing read found the key under its other spelling. Had it missed, the file would hold
    // a second line, COUPLINGDECIMATOR=0.
    EXPECT_EQ(TempDir::read(path), "[General]\nCouplingDecimator=6\n");
}

// The readers differ on the same text. The integer readers follow C prefixes, so "010" is octal 8
// and "0x1F" is 31; the float readers take "010" as 10 and stop at the x of "0x1F", giving 0; the
// hex reader takes all digits as base 16, so "12abc" is 0x12ABC.
TEST_F(ProfileSectionTest, NumbersParseAsTheSystemWritesAndHandEditsThem) {
    struct Case {
        const char* text;
        int32_t asInt;         // readInt / readIntOrStore, default -7
        float asFloat;         // readFloat, default 9
        float asFloatOrStore;  // readFloatOrStore, default 2.5
        uint32_t asHex;        // readHex, default 0xAB
    };
    // Numbers that do not fit give the default and are not wrapped: 4294967296 is 2^32, one more
    // than 32 bits hold. "1e39" exceeds the largest float, about 3.4e38, so the float readers fall
    // back, while the integer readers stop at the e and return 1. In hex, "-5" becomes 2^32 - 5,
    // or 0xFFFFFFFB.
    const Case cases[] = {
        {"42", 42, 42.0f, 42.0f, 0x42},
        {"0x1F", 31, 0.0f, 0.0f, 0x1F},
        {"010", 8, 10.0f, 10.0f, 0x10},
        {"-5", -5, -5.0f, -5.0f, 0xFFFFFFFB},
        {"12abc", 12, 12.0f, 12.0f, 0x12ABC},
        {"1500.25", 1500, 1500.25f, 1500.25f, 0x1500},
        {"abc", -7, 9.0f, 2.5f, 0xABC},
        {"xyz", -7, 9.0f, 2.5f, 0xAB},
        {"99999999999", -7, 99999999999.0f, 99999999999.0f, 0xAB},
        {"4294967296", -7, 4294967296.0f, 4294967296.0f, 0xAB},
        {"99999999999999999999999", -7, 1e23f, 1e23f, 0xAB},
        {"nan", -7, 9.0f, 2.5f, 0xAB},
        {"inf", -7, 9.0f, 2.5f, 0xAB},
        {"1e39", 1, 9.0f, 2.5f, 0x1E39},
        {"1e999", 1, 9.0f, 2.5f, 0x1E999},
        {"", -7, 9.0f, 2.5f, 0xAB},
    };
    // None of the texts reads as -7, 9, 2.5 or 0xAB, so a default cannot be mistaken for a parsed
    // value. The float readers get different defaults to tell them apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ps.writeString("N", c.text);
        EXPECT_EQ(ps.readInt("N", -7), c.asInt);
        EXPECT_EQ(ps.readIntOrStore("N", -7, true), c.asInt);
        EXPECT_FLOAT_EQ(ps.readFloat("N", 9.0f), c.asFloat);
        EXPECT_FLOAT_EQ(ps.readFloatOrStore("N", 2.5f, true), c.asFloatOrStore);
        EXPECT_EQ(ps.readHex("N", 0xAB), c.asHex);
        // Both storing readers ran with storing switched on, yet text that gives the default, the
        // empty one included, stays as it was: falling back for a bad number is not the same as
        // the key being absent.
        EXPECT_EQ(fileValue("N"), c.text) << "a present key is never rewritten";
    }
}

// Hex is written in capitals without a prefix. 1435.608 has no exact float, so the file shows the
// digits of the nearest one, 1435.608032, which reads back as the same float.
TEST_F(ProfileSectionTest, WritersFormatAndRoundTrip) {
    ps.writeInt("I", -123);
    ps.writeHex("H", 0xBEEF);
    ps.writeFloat("F", 1435.608f);
    ps.writeFloat("Big", -FLT_MAX);
    EXPECT_EQ(fileValue("I"), "-123");
    EXPECT_EQ(fileValue("H"), "BEEF");
    EXPECT_EQ(fileValue("F"), "1435.608032");
    EXPECT_EQ(ps.readInt("I", 0), -123);
    EXPECT_EQ(ps.readHex("H", 0), 0xBEEFu);
    EXPECT_FLOAT_EQ(ps.readFloat("F", 0), 1435.608f);
    // With six decimals -FLT_MAX takes 47 characters: the sign, 39 digits, the point and the
    // decimals. Losing any of the leading digits would change its size, hence the exact
    // comparison.
    EXPECT_EQ(ps.readFloat("Big", 0), -FLT_MAX) << "the widest float keeps all its digits";
}

// A number the program can use only within a range is held to it where it is read, by the
// key's row of the table of numeric keys: the nearest end or the default, as the row's rule
// says, and one message per file and key names the file, the key, the value read and the value
// used. Text that reads as no number of the type lies outside every row: the default, told the
// same way. Keys without a row read as they stand.
TEST_F(ProfileSectionTest, NumbersAreHeldToTheirRowAndToldOncePerFileAndKey) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    // Rows: [SBSonar1] InternalCouplingDecimator 1..1000 nearest end; [Sonar] NumSonars 0..4
    // default; [Storage] segyHeaveMaxMeters 1..10 nearest end; [SBSonar0] PingRate 0.1..50
    // default.
    constexpr size_t kKeys = 6;
    // The flag real chooses readFloat over readInt. The last two keys have no row and show that
    // the same texts pass unlimited and untold there. The order of the keys is the order of the
    // columns in the cases below.
    const struct Key {
        const char* section;
        const char* key;
        bool real;
        float defaultValue;
    } keys[kKeys] = {
        {"SBSonar1", "InternalCouplingDecimator", false, 5},
        {"Sonar", "NumSonars", false, 4},
        {"Storage", "segyHeaveMaxMeters", true, 3},
        {"SBSonar0", "PingRate", true, 6},
        {"General", "NoRow", false, 5},
        {"General", "NoRowReal", true, 6},
    };
    // Each case gives, key by key, the value read and whether a message is due. For "7", the
    // decimator keeps 7, NumSonars lies above 4 and falls back to its default 4 with a message,
    // and the other four keep 7 in silence.
    const struct {
        const char* text;
        float expected[kKeys];
        bool told[kKeys];
    } cases[] = {
        {"7", {7, 4, 7, 7, 7, 7}, {0, 1, 0, 0, 0, 0}},
        {"2147483647", {1000, 4, 10, 6, 2147483647.0f, 2147483647.0f}, {1, 1, 1, 1, 0, 0}},
        {"-2147483648", {1, 4, 1, 6, -2147483648.0f, -2147483648.0f}, {1, 1, 1, 1, 0, 0}},
        {"1e30", {1, 1, 10, 6, 1, 1e30f}, {0, 0, 1, 1, 0, 0}},  // "%i" reads the 1 of it
        {"-1e30", {1, 4, 1, 6, -1, -1e30f}, {1, 1, 1, 1, 0, 0}},
        {"nan", {5, 4, 3, 6, 5, 6}, {1, 1, 1, 1, 0, 0}},  // no number: the default
        {"inf", {5, 4, 3, 6, 5, 6}, {1, 1, 1, 1, 0, 0}},
        {"1e999", {1, 1, 3, 6, 1, 6}, {0, 0, 1, 1, 0, 0}},  // "%i" reads the 1; no float
        {"4294967296", {5, 4, 10, 6, 5, 4294967296.0f}, {1, 1, 1, 1, 0, 0}},  // no 32-bit integer
        {"99999999999999999999999", {5, 4, 10, 6, 5, 1e23f}, {1, 1, 1, 1, 0, 0}},
        {"abc", {5, 4, 3, 6, 5, 6}, {1, 1, 1, 1, 0, 0}},
        {"1000", {1000, 4, 10, 6, 1000, 1000}, {0, 1, 1, 1, 0, 0}},
        {"0", {1, 0, 1, 6, 0, 0}, {1, 0, 1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(c.text) + " in [" + k.section + "] " + k.key);
            boxes.clearRecords();
            // Replaces the whole file, so the key under test is the one entry in it.
            IniStore::global().writeWhole(path, std::string("[") + k.section + "]\n" + k.key + "=" + c.text + "\n");
            ProfileSection section(profile, k.section);
            // Returns a float for both kinds so that one comparison serves all keys. The integer
            // 2147483647 rounds to 2147483648 as a float, and so does the expected value, so they
            // still agree.
            auto read = [&](const char* key) {
                return k.real ? section.readFloat(key, k.defaultValue)
                              : static_cast<float>(section.readInt(key, static_cast<int32_t>(k.defaultValue)));
            };
            // The distance of k from the start of the array is its column. This works because k is
            // a reference into keys and not a copy.
            const float expected = c.expected[&k - keys];
            EXPECT_FLOAT_EQ(read(k.key), expected);
            // Counted before the second read, so that a repeated message would show as a
            // difference.
            const size_t messages = boxes.records().size();
            for (const auto& box : boxes.records()) {
                EXPECT_EQ(box.caption, "Settings");
                EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
                EXPECT_NE(box.text.find(std::string("[") + k.section + "] " + k.key), std::string::npos) << box.text;
            }
            // Said once per key however often (and however spelt) it is read.
            std::string lower = k.key;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_FLOAT_EQ(read(lower.c_str()), expected);
            EXPECT_EQ(boxes.records().size(), messages);
            EXPECT_EQ(messages, c.told[&k - keys] ? 1u : 0u);
            // Without a message this file and key have not been told of yet, so the same file can
            // serve the next key.
            if (messages == 0) continue;
            // The next case in a file of its own: this file's keys were told of already.
            path = tmp.file("settings" + std::to_string(&c - cases) + "_" + std::to_string(&k - keys) + ".ini");
            profile.setApplicationProfile(path);
        }
    }
    // The whole message, for a value outside and for text that is no number (an altitude alarm
    // level of 0 would never sound).
    const struct {
        const char* file;
        const char* section;
        const char* key;
        float defaultValue;
        float used;
        const char* text;
    } messages[] = {
        {"a.ini", "Storage", "segyHeaveMaxMeters=-5", 3.0f, 1.0f,
         "The value -5 of [Storage] segyHeaveMaxMeters in $ lies outside 1..10: 1 is used instead."},
        {"b.ini", "Status", "AltitudeWarningLevel=nan", 10.0f, 10.0f,
         "The value nan of [Status] AltitudeWarningLevel in $ lies outside 0..2000: 10 is used instead."},
        {"c.ini", "Status", "AltitudeWarningLevel=", 10.0f, 10.0f,
         "The value \"\" of [Status] AltitudeWarningLevel in $ lies outside 0..2000: 10 is used instead."},
    };
    for (const auto& m : messages) {
        SCOPED_TRACE(m.key);
        boxes.clearRecords();
        // The altitude key comes twice; in a single file its second message would be held back as
        // already told.
        path = tmp.file(m.file);
        profile.setApplicationProfile(path);
        IniStore::global().writeWhole(path, std::string("[") + m.section + "]\n" + m.key + "\n");
        // Takes the characters before the '=' as the key's name, so each line in the table has to
        // contain one.
        const std::string key(m.key, std::strchr(m.key, '='));
        EXPECT_FLOAT_EQ(ProfileSection(profile, m.section).readFloat(key, m.defaultValue), m.used);
        const auto records = boxes.records();
        ASSERT_EQ(records.size(), 1u);
        std::string text = m.text;
        text.replace(text.find('$'), 1, path);
        EXPECT_EQ(records[0].text, text);
    }
    // The message service outlives this test, so its records are emptied for whichever test runs
    // next.
    boxes.clearRecords();
}

// A byte becomes two letters, 'a' for 0 up to 'p' for 15, with the low half first: 0x3C gives 12,
// which is 'm', then 3, which is 'd', hence "md". Swapping the halves would go unnoticed with 0x00
// and 0xFF, which is why a byte with unequal halves is tested too.
TEST_F(ProfileSectionTest, BinaryValuesRoundTripAsLetterPairs) {
    const uint8_t two[] = {0x00, 0xFF};
    EXPECT_TRUE(ps.writeBinary("Two", two, 2));
    EXPECT_EQ(fileValue("Two"), "aapp");
    // Starts at a value that is not the answer, so a reader that left the count untouched would be
    // caught.
    size_t count = 99;
    const uint8_t* got = ps.readBinary("Two", nullptr, 0, count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(got[0], 0x00);
    EXPECT_EQ(got[1], 0xFF);

    const uint8_t lessThan[] = {0x3C};
    ps.writeBinary("One", lessThan, 1);
    EXPECT_EQ(fileValue("One"), "md");

    uint8_t all[ProfileSection::kMaxBinaryBytes];
    // Spreads the bytes over the whole range, starting 11, 48, 85. As 37 is odd, values do not
    // repeat within 256 bytes, so a shifted or dropped byte shows up in the comparison.
    for (size_t i = 0; i < sizeof all; ++i) all[i] = static_cast<uint8_t>(i * 37 + 11);
    EXPECT_TRUE(ps.writeBinary("Max", all, sizeof all));
    got = ps.readBinary("Max", nullptr, 0, count);
    ASSERT_EQ(count, sizeof all);
    EXPECT_EQ(std::memcmp(got, all, sizeof all), 0);

    // One byte over the limit is refused as a whole: nothing is written, not even a shortened
    // value.
    uint8_t tooMany[ProfileSection::kMaxBinaryBytes + 1] = {};
    EXPECT_FALSE(ps.writeBinary("TooMany", tooMany, sizeof tooMany));
    EXPECT_EQ(fileValue("TooMany"), "<absent>");
    // A default that is too large fails the read even though the key is present and good, giving
    // null and a count of 0.
    EXPECT_EQ(ps.readBinary("Max", tooMany, sizeof tooMany, count), nullptr);
    EXPECT_EQ(count, 0u);

    EXPECT_TRUE(ps.writeBinary("Empty", nullptr, 0));
    EXPECT_EQ(fileValue("Empty"), "");
    // An empty value is a value: the two-byte default is not used, and the pointer is not null.
    // Callers can thus tell an empty result from a refused one, though both have a count of 0.
    EXPECT_NE(ps.readBinary("Empty", two, 2, count), nullptr);
    EXPECT_EQ(count, 0u);

    const uint8_t dflt[] = {1, 2, 3};
    got = ps.readBinary("Absent", dflt, 3, count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::memcmp(got, dflt, 3), 0);

    ps.writeString("Odd", "ppa");  // hand-edited: the lone letter is ignored
    got = ps.readBinary("Odd", nullptr, 0, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(got[0], 0xFF);
}

// Section names and file paths keep at most 99 characters, texts that are read at most 199. The
// cut applies to a default handed back for a missing key just as to a stored value, and no error
// is raised.
TEST_F(ProfileSectionTest, LongTextsAreCut) {
    std::string longName(150, 'S');
    ProfileSection cut(profile, longName);
    EXPECT_EQ(std::strlen(cut.sectionName()), 99u);
    ps.writeString("Long", std::string(300, 'v'));
    EXPECT_EQ(std::strlen(ps.readString("Long", "")), 199u);
    EXPECT_EQ(std::strlen(ps.readString("Absent", std::string(300, 'd'))), 199u);
    cut.setSectionAndFile("X", std::string(150, 'p'));
    EXPECT_EQ(std::strlen(cut.iniPath()), 99u);
}

// Elements is written to the private file alone, so reading 64 means that file is in use and -1
// means the application profile is. Both setSection and an empty file name lead back to the
// profile.
TEST_F(ProfileSectionTest, PrivateFileOrApplicationProfile) {
    std::string other = tmp.file("private.ini");
    ProfileSection priv(profile, "Array", other);
    priv.writeInt("Elements", 64);
    EXPECT_EQ(IniStore::global().read(other, "Array", "Elements"), "64");
    EXPECT_EQ(IniStore::global().read(path, "Array", "Elements"), std::nullopt);
    priv.setSection("Array");  // drops the private file
    EXPECT_EQ(priv.readInt("Elements", -1), -1);
    priv.setSectionAndFile("Array", other);
    EXPECT_EQ(priv.readInt("Elements", -1), 64);
    priv.setSectionAndFile("Array", "");
    EXPECT_EQ(priv.readInt("Elements", -1), -1);
}

// A profile given a name but no application profile keeps its values in a file of that name in the
// config folder. The folder is set before the first write, which would otherwise go elsewhere.
TEST_F(ProfileSectionTest, EmptyApplicationProfileIsTheRegistry) {
    Profile engine("Sondrel");
    engine.setConfigFolder(tmp.file("config/quorvane"));
    ProfileSection reg(engine, "Engine");
    EXPECT_TRUE(reg.writeInt("Port", 2050));
    EXPECT_EQ(TempDir::read(tmp.file("config/quorvane/Sondrel.ini")), "[Engine]\nPort=2050\n");
    EXPECT_EQ(reg.readInt("Port", 0), 2050);
}

// Section and key are the same in both profiles, so any state shared between them would make one
// port overwrite the other. Each access builds a new section, which rules out values remembered by
// a section object.
TEST_F(ProfileSectionTest, TwoProfilesInOneProcessKeepTheirFilesApart) {
    Profile second;
    second.setApplicationProfile(tmp.file("second.ini"));
    ProfileSection(profile, "Sonar").writeInt("Port", 1);
    ProfileSection(second, "Sonar").writeInt("Port", 2);
    EXPECT_EQ(ProfileSection(profile, "Sonar").readInt("Port", 0), 1);
    EXPECT_EQ(ProfileSection(second, "Sonar").readInt("Port", 0), 2);
}

// With neither a profile nor a file there is nowhere to write: the writer reports false and the
// reader hands back its default.
TEST_F(ProfileSectionTest, ASectionOfNoProfileAndNoFileReadsDefaultsAndWritesNothing) {
    ProfileSection none("General", "");
    EXPECT_EQ(none.readInt("Anything", 7), 7);
    EXPECT_FALSE(none.writeInt("Anything", 8));
}

// A drive letter becomes a folder under the drive root, and a path starting with ".\" only has its
// slashes turned. A bare file name goes to the Windows folder, as it does with the Windows profile
// functions.
TEST_F(ProfileSectionTest, WindowsNamesResolveAtTheFileSystemBoundary) {
    platform::setDriveRoot(tmp.file("drives"));
    EXPECT_EQ(profile.resolve("C:\\Data\\QuorvaneLastTesmir.Okg"),
              tmp.file("drives") + "/C/Data/QuorvaneLastTesmir.Okg");
    EXPECT_EQ(profile.resolve(".\\PelworthQuorvane.ini"), "./PelworthQuorvane.ini");
    EXPECT_EQ(profile.resolve("PelworthQuorvane.ini"),
              tmp.file("drives") + "/C/Windows/PelworthQuorvane.ini");
    // The drive root is not held by the fixture, so it has to be reset here or it would still
    // apply in later tests.
    platform::setDriveRoot("");
}

// The current settings name is kept apart from the application profile: setting the profile
// directly leaves the name alone, so giving the old name again changes nothing. Unlike keys and
// sections, names that differ in case count as different. An overlong name is cut to 199
// characters first, and the cut name is the one applied.
TEST_F(ProfileSectionTest, CurrentSettingsFileNameIsAppliedOnlyWhenItChanges) {
    EXPECT_EQ(profile.getProfileFileName(), "./Defaults.ini");
    profile.setApplicationProfile("elsewhere.ini");
    profile.setProfileFileName("./Defaults.ini");
    EXPECT_EQ(profile.applicationProfile(), "elsewhere.ini") << "same name: nothing happens";
    profile.setProfileFileName("./defaults.ini");
    EXPECT_EQ(profile.applicationProfile(), "./defaults.ini") << "the comparison is exact";
    profile.setProfileFileName(std::string(250, 'n'));
    EXPECT_EQ(profile.getProfileFileName().size(), 199u);
    EXPECT_EQ(profile.applicationProfile(), profile.getProfileFileName());
}

}  // namespace
}  // namespace qv::settings
