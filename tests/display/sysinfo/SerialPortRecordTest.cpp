// The serial port records of the sonar's system information: the typed view over a valid
// body, and the logical ports a body offers, also when the sonar's counts lie.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "display/sysinfo/SerialPortRecord.h"

namespace qv {
namespace {

// One port record as the tests spell it. The rows are brace-initialised by position, so the order
// here must stay logical, port, baud, parser, flags, kind, address; body() then writes the seven
// words at offsets 0 to 24.
struct Port {
    int32_t logical, port, baud, parser, flags, kind, address;
};

// A body with `subsystems` empty subsystem records and the ports; the counts written may be
// other than the records present.
std::vector<uint8_t> body(uint32_t subsystems, const std::vector<Port>& ports,
                          std::optional<int64_t> subsystemCount = {}, std::optional<int64_t> serialCount = {}) {
    // The layout is 64 fixed bytes, 792 for each subsystem record and 64 for each port. body(2,
    // two ports) gives 64 + 1584 + 128 = 1776 bytes with the first port at 1648, and whatever is
    // not written stays zero.
    std::vector<uint8_t> b(64 + subsystems * 792 + ports.size() * 64, 0);
    auto put = [&](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    put(12, static_cast<int32_t>(subsystemCount.value_or(subsystems)));
    put(16, static_cast<int32_t>(serialCount.value_or(static_cast<int64_t>(ports.size()))));
    for (size_t i = 0; i < ports.size(); ++i) {
        // Placed by the subsystem records really present, not by the announced count, so a lying
        // count leaves the ports where they were.
        const size_t at = 64 + subsystems * 792 + i * 64;
        const Port& p = ports[i];
        for (auto [offset, v] : {std::pair{0, p.logical}, {4, p.port}, {8, p.baud}, {12, p.parser}, {16, p.flags},
                                 {20, p.kind}, {24, p.address}})
            put(at + static_cast<size_t>(offset), v);
    }
    return b;
}

TEST(SerialPortRecordTest, ViewReadsEveryFieldOfEachRecord) {
    // The values within the first record all differ, so a field read at the wrong offset shows.
    // The second record has flags 0, which is why it is still listed but not offered.
    const auto b = body(2, {{7, 3, 9600, 2, 1, 4, 0x1234}, {9, 5, 4800, 0, 0, 1, 8}});
    const auto records = serialPortRecords(b);
    ASSERT_EQ(records.size(), 2u);
    const SerialPortRecordView& r = records[0];
    EXPECT_EQ(r.logicalPort(), 7);
    EXPECT_EQ(r.port(), 3);
    EXPECT_EQ(r.baud(), 9600);
    EXPECT_EQ(r.parser(), 2);
    EXPECT_EQ(r.flags(), 1);
    EXPECT_EQ(r.kind(), 4);
    EXPECT_EQ(r.address(), 0x1234);
    EXPECT_TRUE(r.offered());
    EXPECT_EQ(records[1].logicalPort(), 9);
    EXPECT_FALSE(records[1].offered());
}

TEST(SerialPortRecordTest, OfferedLogicalPortsOnlyFromBodiesThatHoldTheirRecords) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<size_t> offered;
    };
    // Port 30 has flags 0, so it is missing from the expected lists even when the body is whole.
    const std::vector<Port> ports{{7, 1, 9600, 0, 1, 0, 0}, {12, 2, 9600, 0, 1, 0, 0}, {30, 3, 9600, 0, 0, 0, 0}};
    std::vector<uint8_t> cut = body(1, ports);
    // 64 + 792 + 3 * 64 = 1048 bytes become 1047. The first two ports are still complete, yet the
    // expected list is empty: one cut record discards them all.
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"records after one subsystem record", body(1, ports), {7, 12}},
        {"no records", body(0, {}), {}},
        {"serial count larger than the records", body(0, ports, {}, 4), {}},
        {"huge serial count", body(0, ports, {}, 0x7fffffff), {}},
        {"subsystem count larger than the records", body(1, ports, 3), {}},
        {"negative subsystem count", body(1, ports, -2), {}},
        {"body one byte short", cut, {}},
        {"shorter than the fixed part", std::vector<uint8_t>(40, 0xff), {}},
        {"numbers outside 1..255 ignored",
         body(0, {{0, 1, 0, 0, 1, 0, 0}, {256, 1, 0, 0, 1, 0, 0}, {-1, 1, 0, 0, 1, 0, 0}, {255, 1, 0, 0, 1, 0, 0}}),
         {255}},
    };
    for (const Case& c : cases) {
        const auto offered = offeredLogicalPorts(c.bytes);
        std::vector<size_t> got;
        // The bits are collected in rising order, so the expected lists must be sorted too.
        for (size_t n = 0; n < offered.size(); ++n)
            if (offered.test(n)) got.push_back(n);
        EXPECT_EQ(got, c.offered) << c.what;
    }
}

}  // namespace
}  // namespace qv
