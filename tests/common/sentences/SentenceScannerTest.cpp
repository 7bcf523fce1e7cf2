// The sentence scanner against plain references: numbers as the longest decimal at the front
// read by std::from_chars, fields as a naive cut at every comma, the checksum as a byte-wise
// XOR. The fast paths (one-pass decimals, eight characters at a time) must never differ.

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/sentences/SentenceScanner.h"

namespace qv::nav {
namespace {

// "%f" as the formatted-input rules read it: blanks, then the longest number (sign, digits,
// point, digits, an exponent only with its digits), converted by from_chars.
template <typename T>
std::optional<std::pair<T, size_t>> referenceReal(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t e = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j > e) i = j;
    }
    std::string_view token = s.substr(start, i - start);
    if (token.front() == '+') token.remove_prefix(1);
    T v{};
    const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
    if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return std::nullopt;
    return std::pair{v, i};
}

template <typename T>
void expectSameAsReference(const std::string& text) {
    SCOPED_TRACE(text);
    FieldScanner scanner(text);
    T got{};
    bool ok;
    if constexpr (std::is_same_v<T, float>) ok = scanner.readFloat(got);
    else ok = scanner.readDouble(got);
    const auto want = referenceReal<T>(text);
    ASSERT_EQ(ok, want.has_value());
    if (!ok) return;
    // Bit for bit: a rounding one ulp off, or a lost sign of zero, is a different value.
    EXPECT_EQ(std::memcmp(&got, &want->first, sizeof got), 0) << got << " vs " << want->first;
    EXPECT_EQ(scanner.rest(), std::string_view(text).substr(want->second));
}

TEST(FieldScanner, RealsReadAsFromCharsAtTheEdgesOfTheFastPath) {
    const char* const cases[] = {
        "0", "-0", "-0.0", "+1.5", ".5", "5.", ".", "-", "+", "-.", "-.5,", " 12.5,N", "\t7", "1e5", "1e", "1e+",
        "2.5E-3*", "inf", "nan", "0x1A", "--5", "+-5",
        "16777216", "16777217", "33554431", "0.16777217", "1677721.7",            // float mantissa limit (2^24)
        "9007199254740992", "9007199254740993", "900719925474099.3",              // double mantissa limit (2^53)
        "1234567890123456789", "12345678901234567890", "0.1234567890123456789012",  // 19 and more digits
        "0.0000000001", "0.00000000001", "1.0000000000000000000001",               // ten and more places
        "4134.49795459", "09345.03431408", "-31.442", "0.148", "360.0", "005.5",   // what the logs carry
        "1e39", "1e-50", "3.4028236e38",
        "\n3", "\v3", "\f3", "\r3", " \t 3", "\x1f" "3", "\x80" "3", "\x08" "3",  // blanks and near-blanks
    };
    for (const char* c : cases) {
        expectSameAsReference<float>(c);
        expectSameAsReference<double>(c);
    }
}

TEST(FieldScanner, RandomDecimalsReadBitForBitAsFromChars) {
    std::mt19937_64 random(20261215);
    const char kTails[] = {',', '*', 'N', 'e', '\0'};
    for (int n = 0; n < 100'000; ++n) {
        std::string s;
        if (random() % 4 == 0) s += "-+"[random() % 2];
        const int whole = static_cast<int>(random() % 12);
        const int fraction = static_cast<int>(random() % 14);
        for (int k = 0; k < whole; ++k) s += static_cast<char>('0' + random() % 10);
        if (fraction > 0 || random() % 3 == 0) s += '.';
        for (int k = 0; k < fraction; ++k) s += static_cast<char>('0' + random() % 10);
        if (const char tail = kTails[random() % 5]) s += tail;
        expectSameAsReference<float>(s);
        expectSameAsReference<double>(s);
        if (HasFailure()) return;
    }
}

// The text after the n-th comma as a plain search finds it.
std::optional<std::string_view> referenceField(std::string_view line, int n) {
    size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        pos = line.find(',', pos);
        if (pos == std::string_view::npos) return std::nullopt;
        ++pos;
    }
    if (pos >= line.size()) return std::nullopt;
    return line.substr(pos);
}

TEST(SentenceLine, EveryFieldWhereAPlainSearchFindsIt) {
    std::vector<std::string> lines = {
        "", ",", ",,,,,,,,,,,,,,,,", "$GPGGA,,,,,,0,,,,M,,M,,*66", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A",
        "$GPGLL,4916.45,N,12311.12,W,225444,A", "no commas at all", "1234567,", "12345678,", "123456789,",
    };
    std::string many = "$X";  // past the commas whose positions are kept
    for (int k = 0; k < 60; ++k) many += "," + std::to_string(k);
    lines.push_back(many);
    lines.push_back(std::string(50, ','));
    std::mt19937 random(84);
    for (int n = 0; n < 300; ++n) {
        std::string s(random() % 90, 'a');
        for (char& c : s) c = random() % 3 == 0 ? ',' : static_cast<char>('0' + random() % 10);
        lines.push_back(s);
    }
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // Forwards, as parsers read, and from a fresh line at every position.
        const SentenceLine onePass(line);
        for (int n = 0; n <= 70; ++n) {
            const auto want = referenceField(line, n);
            const SentenceLine fresh(line);
            for (const SentenceLine* l : {&onePass, &fresh}) {
                const auto got = l->field(n);
                ASSERT_EQ(got.has_value(), want.has_value()) << "field " << n;
                if (got) {
                    EXPECT_EQ(got->rest(), *want) << "field " << n;
                }
            }
        }
    }
}

TEST(FieldScanner, TimeReadAsTwoWidthTwoIntegersAndAReal) {
    // Four digits at the front take a shorter way; it must read what "%2d%2d%f" reads.
    const char* const cases[] = {"132819.60,A", "1328", "13285", "132", "0000", "2400.0", "-1234.5", "+1234.5",
                                 " 1234.5", "12 34.5", "123x4", "12345678901234", "99999.9e3,", ""};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        FieldScanner fast(c);
        int hour = -7, minute = -7;
        float second = -7.0f;
        const bool ok = fast.readTime(hour, minute, second);
        FieldScanner plain(c);
        int wantHour = -7, wantMinute = -7;
        float wantSecond = -7.0f;
        const bool want = plain.readInt(wantHour, 2) && plain.readInt(wantMinute, 2) && plain.readFloat(wantSecond);
        ASSERT_EQ(ok, want);
        EXPECT_EQ(hour, wantHour);
        EXPECT_EQ(minute, wantMinute);
        EXPECT_EQ(std::memcmp(&second, &wantSecond, sizeof second), 0) << second << " vs " << wantSecond;
        EXPECT_EQ(fast.rest(), plain.rest());
    }
}

// A received line against the plain references on its text cut at the first NUL: its fields,
// its checksum and its cut into non-empty fields.
void expectReceivedAsReference(const std::string& line) {
    SCOPED_TRACE(::testing::PrintToString(line));
    const std::string_view cut = std::string_view(line).substr(0, line.find('\0'));
    const SentenceLine received = SentenceLine::received(line);
    ASSERT_EQ(received.text(), cut);
    EXPECT_EQ(received.checksumAcceptable(), checksumAcceptable(cut));
    for (int n = 0; n <= 50; ++n) {
        const auto want = referenceField(cut, n);
        const auto got = received.field(n);
        ASSERT_EQ(got.has_value(), want.has_value()) << "field " << n;
        if (got) {
            EXPECT_EQ(got->rest(), *want) << "field " << n;
        }
    }
    const SplitFields fromLine(received);
    const SplitFields fromText(cut);
    ASSERT_EQ(fromLine.size(), fromText.size());
    for (size_t i = 0; i <= fromText.size(); ++i) EXPECT_EQ(fromLine[i], fromText[i]) << "split " << i;
}

TEST(SentenceLine, ReceivedLineCutAtItsNulWithFieldsAndChecksumFoundInOnePass) {
    // The checksum digits of a body, so that most lines below carry a matching one.
    auto withChecksum = [](const std::string& body) {
        unsigned sum = 0;
        for (char ch : body) sum ^= static_cast<unsigned char>(ch);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        return "$" + body + tail;
    };
    std::vector<std::string> lines = {
        "", "$", "*", ",", std::string(1, '\0'), "$GPHDT,274.07,T*03", "$GPHDT,274.07,T*04",
        std::string("$GPHDT,274.07,T*03\0*FF,1,2", 27),   // junk after the NUL
        std::string("$GPHDT,274.07,T\0*04", 20),          // the star only after the NUL: no checksum
        std::string("$GPHDT,27\0" "4.07,T*03", 19),       // cut inside a field
        withChecksum("GNGGA,132819.60,4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,0133"),
        withChecksum(std::string(45, ',')),  // more commas than are kept
    };
    std::mt19937 random(1115);
    const char kAlphabet[] = {',', ',', ',', '*', '\0', '1', '.', 'N', '$'};
    for (size_t length = 0; length < 70; ++length) {
        for (int variant = 0; variant < 6; ++variant) {
            std::string body(length, 'a');
            for (char& ch : body) ch = kAlphabet[random() % (variant == 0 ? 3 : sizeof kAlphabet)];
            if (variant < 2) {
                for (char& ch : body)
                    if (ch == '*' || ch == '\0') ch = '7';
                lines.push_back(withChecksum(body));  // a star placed at every offset of a block
            } else {
                lines.push_back("$" + body);
            }
        }
    }
    for (const std::string& line : lines) {
        expectReceivedAsReference(line);
        if (HasFailure()) return;
    }
}

TEST(Checksum, MatchingDamagedAndAbsentChecksumsAtEveryLength) {
    struct Case {
        const char* line;
        bool acceptable;
    };
    const Case cases[] = {
        {"$GPHDT,,T*1B", true},
        {"$GPHDT,,T*1b", true},   // lower-case digits
        {"$GPHDT,,T*1C", false},  // one bit off
        {"$GPHDT,,U*1B", false},  // a damaged character
        {"$GPHDT,,T", true},      // none given
        {"$GPHDT,,T*1", true},    // one digit only: none given
        {"$GPHDT,,T*G1", true},   // not hexadecimal: none given
        {"GPHDT,,T*00", true},    // not a sentence
        {"$*00", true},           // nothing between: XOR 0
        {"$*01", false},
    };
    for (const Case& c : cases) EXPECT_EQ(checksumAcceptable(c.line), c.acceptable) << c.line;

    // Lines of every length around the eight-character steps, each with its true checksum and
    // with that checksum off by one.
    std::mt19937 random(111);
    for (size_t length = 0; length < 40; ++length) {
        std::string body(length, 'a');
        for (char& ch : body) {
            ch = static_cast<char>(' ' + 1 + random() % 90);
            if (ch == '*') ch = '+';
        }
        unsigned sum = 0;
        for (char ch : body) sum ^= static_cast<unsigned char>(ch);
        char tail[4];
        std::snprintf(tail, sizeof tail, "%02X", sum);
        char wrong[4];
        std::snprintf(wrong, sizeof wrong, "%02X", sum ^ 1u);
        EXPECT_TRUE(checksumAcceptable("$" + body + "*" + tail)) << body;
        EXPECT_FALSE(checksumAcceptable("$" + body + "*" + wrong)) << body;
    }
}

}  // namespace
}  // namespace qv::nav
