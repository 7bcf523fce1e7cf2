// The sonar's port records as the system information lists them: the typed fields, and a walk
// that never reads beyond a body whatever counts it announces.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "display/sysinfo/SonarPortRecord.h"

namespace qv {
namespace {

// A body with `subsystems` records and `ports` port records; the counts written may lie.
std::vector<uint8_t> body(uint32_t subsystems, uint32_t ports, uint32_t saidSubsystems, uint32_t saidPorts) {
    // The size follows the records really present, while the two announced counts at offsets 12
    // and 16 are written as given. Passing different numbers makes a body that lies.
    std::vector<uint8_t> b(64 + subsystems * 792 + ports * 64, 0);
    std::memcpy(b.data() + 12, &saidSubsystems, 4);
    std::memcpy(b.data() + 16, &saidPorts, 4);
    for (uint32_t i = 0; i < ports; ++i) {
        // Record i gets channel 10 + i, so a test can tell from the channel alone which record it
        // was handed.
        const int32_t channel = static_cast<int32_t>(10 + i);
        std::memcpy(b.data() + 64 + subsystems * 792 + i * 64, &channel, 4);
    }
    return b;
}

TEST(SonarPortRecordTest, FieldsAtTheirOffsetsAndTheRestKept) {
    std::array<uint8_t, 64> bytes{};
    // These five words fill offsets 0 to 19: channel, port, baud, parser and flags. The kind is
    // the single byte at 20 and the address the four bytes at 24.
    const int32_t words[5] = {7, 4001, 19200, 4, 0x30};
    std::memcpy(bytes.data(), words, sizeof words);
    bytes[20] = 4;
    bytes[21] = 0xAB;  // not read: carried along
    const uint8_t address[4] = {192, 168, 1, 20};
    std::memcpy(bytes.data() + 24, address, 4);
    bytes[63] = 0xCD;
    SonarPortRecord r{std::span<const uint8_t, 64>(bytes)};
    EXPECT_EQ(r.channel(), 7);
    EXPECT_EQ(r.port(), 4001);
    EXPECT_EQ(r.baud(), 19200);
    EXPECT_EQ(r.parser(), 4);
    EXPECT_TRUE(r.enabled());
    EXPECT_TRUE(r.fixed());
    EXPECT_EQ(r.kind(), SonarPortRecord::TcpClient);
    EXPECT_TRUE(r.network());
    EXPECT_FALSE(r.serial());
    EXPECT_EQ(r.address(), (std::array<uint8_t, 4>{192, 168, 1, 20}));

    // Starting from flags 0x30, clearing the enabled bit 0x10 must leave 0x20, and setting it
    // again must bring 0x30 back. The unread bytes 21 and 63 have to survive all the setters.
    r.setEnabled(false);
    r.setBaud(9600);
    r.setParser(13);
    EXPECT_EQ(r.flags(), 0x20u) << "only the enabled bit changes";
    EXPECT_EQ(r.baud(), 9600);
    EXPECT_EQ(r.parser(), 13);
    EXPECT_EQ(r.bytes()[21], 0xAB);
    EXPECT_EQ(r.bytes()[63], 0xCD);
    r.setEnabled(true);
    EXPECT_EQ(r.flags(), 0x30u);
}

TEST(SonarPortRecordTest, KindNames) {
    // Kinds 1 to 6 have names. 0, the first value past the list and the largest byte value check
    // that everything tried outside that range becomes "Unknown".
    const std::pair<uint8_t, std::string_view> cases[] = {
        {0, "Unknown"},
        {1, "Standard Serial Port"},
        {2, "High Timestamp Accuracy Serial Port"},
        {3, "ZELM High Timestamp Accuracy Serial Port"},
        {4, "TCP Client Port"},
        {5, "UDP Client Port"},
        {6, "TCP Server Port"},
        {7, "Unknown"},
        {255, "Unknown"},
    };
    // The kind is a uint8_t, which a stream would print as a character, so it is converted to int
    // for the failure text.
    for (auto [kind, name] : cases) EXPECT_EQ(sonarPortKindName(kind), name) << int(kind);
}

TEST(SonarPortRecordTest, RecordsFollowTheSubsystemRecordsUpToTheLimit) {
    // The first port record lies at 64 + 2 * 792 = 1648. A walk that ignored the subsystem records
    // would read zeros there instead of channel 10.
    const std::vector<uint8_t> b = body(2, 12, 2, 12);
    const auto all = sonarPortRecords(b);
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[0].channel(), 10);
    EXPECT_EQ(all[11].channel(), 21);
    // The limit keeps the first records: eight of the twelve, ending with channel 10 + 7 = 17.
    const auto eight = sonarPortRecords(b, 8);
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight[7].channel(), 17);
}

// The counts are the sonar's: a body that does not hold what it announces lists no port.
TEST(SonarPortRecordTest, ShortOrLyingBodiesListNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = body(1, 3, 1, 3);
    // 64 + 792 + 3 * 64 = 1048 bytes become 1047, so only the last port is incomplete, yet no port
    // may be listed.
    cut.pop_back();
    // The very large counts test the size arithmetic. With 0xFFFFFFFF ports, 64 + count * 64 is
    // 0x4000000000 in 64 bits but wraps to 0 in 32 bits, which would seem to fit this body of 192
    // bytes.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the fixed part", std::vector<uint8_t>(63, 0)},
        {"one byte short of its last port", cut},
        {"more ports than it holds", body(1, 3, 1, 4)},
        {"more subsystems than it holds", body(1, 3, 2, 3)},
        {"port count near the top of 32 bits", body(0, 2, 0, 0xFFFFFFFFu)},
        {"subsystem count far beyond the body", body(0, 2, 0x052BF5B1u, 2)},
    };
    for (const Case& c : cases) EXPECT_TRUE(sonarPortRecords(c.bytes).empty()) << c.what;
    // The same body as the cut one, but with its last byte: a body that ends exactly with its last
    // record is accepted.
    EXPECT_EQ(sonarPortRecords(body(1, 3, 1, 3)).size(), 3u);
    EXPECT_EQ(sonarPortRecords(body(1, 3, 1, 2)).size(), 2u) << "fewer announced than held: the sonar's count";
}

// The channels a body offers for a bridge (the serial port dialog's list), also when the
// sonar's counts lie.
struct Port {
    // Filled by position in the tables below, so the order of the fields matters. Each is written
    // as a full 32-bit word, the kind and the address included.
    int32_t logical, port, baud, parser, flags, kind, address;
};

// A body with `subsystems` empty subsystem records and the ports; the counts written may be
// other than the records present.
std::vector<uint8_t> bodyWithPorts(uint32_t subsystems, const std::vector<Port>& ports,
                                   std::optional<int64_t> subsystemCount = {}, std::optional<int64_t> serialCount = {}) {
    std::vector<uint8_t> b(64 + subsystems * 792 + ports.size() * 64, 0);
    // Copies in the host's byte order. memcpy also avoids any demand on the alignment of the
    // vector's bytes.
    auto put = [&](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Without an explicit count the true number of records is announced. The optional is what lets
    // a test announce 0 or a negative number and still tell it from "not given".
    put(12, static_cast<int32_t>(subsystemCount.value_or(subsystems)));
    put(16, static_cast<int32_t>(serialCount.value_or(static_cast<int64_t>(ports.size()))));
    for (size_t i = 0; i < ports.size(); ++i) {
        // The real subsystem count decides the position, so in the row that announces 3 subsystems
        // but holds 1 the ports still start at 64 + 792 = 856.
        const size_t at = 64 + subsystems * 792 + i * 64;
        const Port& p = ports[i];
        for (auto [offset, v] : {std::pair{0, p.logical}, {4, p.port}, {8, p.baud}, {12, p.parser}, {16, p.flags},
                                 {20, p.kind}, {24, p.address}})
            put(at + static_cast<size_t>(offset), v);
    }
    return b;
}

TEST(SonarPortRecordTest, OfferedLogicalPortsOnlyFromBodiesThatHoldTheirRecords) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<size_t> offered;
    };
    // Ports 7 and 12 have flags 1 and are offered; port 30 has flags 0 and must not appear.
    const std::vector<Port> ports{{7, 1, 9600, 0, 1, 0, 0}, {12, 2, 9600, 0, 1, 0, 0}, {30, 3, 9600, 0, 0, 0, 0}};
    std::vector<uint8_t> cut = bodyWithPorts(1, ports);
    cut.resize(cut.size() - 1);
    // Apart from the last row, a body either holds everything it announces or offers nothing. In
    // the last row the body is valid and the records are judged one by one: 0, 256 and -1 are
    // dropped while 255, the highest number allowed, stays.
    const Case cases[] = {
        {"records after one subsystem record", bodyWithPorts(1, ports), {7, 12}},
        {"no records", bodyWithPorts(0, {}), {}},
        {"serial count larger than the records", bodyWithPorts(0, ports, {}, 4), {}},
        {"huge serial count", bodyWithPorts(0, ports, {}, 0x7fffffff), {}},
        {"subsystem count larger than the records", bodyWithPorts(1, ports, 3), {}},
        {"negative subsystem count", bodyWithPorts(1, ports, -2), {}},
        {"body one byte short", cut, {}},
        {"shorter than the fixed part", std::vector<uint8_t>(40, 0xff), {}},
        {"numbers outside 1..255 ignored",
         bodyWithPorts(0, {{0, 1, 0, 0, 1, 0, 0}, {256, 1, 0, 0, 1, 0, 0}, {-1, 1, 0, 0, 1, 0, 0}, {255, 1, 0, 0, 1, 0, 0}}),
         {255}},
    };
    for (const Case& c : cases) {
        const auto offered = offeredLogicalPorts(c.bytes);
        std::vector<size_t> got;
        // Starts at bit 0, so a port 0 wrongly offered would show up as well. The result is in
        // rising order, as the expected lists must be.
        for (size_t n = 0; n < offered.size(); ++n)
            if (offered.test(n)) got.push_back(n);
        EXPECT_EQ(got, c.offered) << c.what;
    }
}

}  // namespace
}  // namespace qv
