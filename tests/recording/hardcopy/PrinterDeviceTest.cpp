#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>

#include "recording/hardcopy/PrinterDevice.h"
#include "standins/printer/PrinterStandin.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

using standin::PrinterStandin;
using test::waitUntil;

// Values run 0 to 63 and start again, so byte 64 is 0, and a shifted or reordered line compares
// unequal.
std::vector<uint8_t> ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i % 64);
    return v;
}

// Despite its name it leaves connect() to the test, which can first set a pending reset or refuse
// the control port. The printer is declared first, so it outlives the device on destruction.
struct Connected {
    PrinterStandin printer;
    PrinterDevice device;
    explicit Connected(int type) : printer({.type = type}) {
        EXPECT_TRUE(printer.start());
        device.setType(type);
        device.setHost("127.0.0.1");
        device.setPort(printer.port());
    }
};

TEST(PrinterDevice, LinesOfEachTypeReachThePrinter) {
    struct Case {
        int type;
        size_t bytes;  // line bytes on the wire after any header
        // Types 5 and 12 carry six bytes more than the line itself, 1734 against 1728; the other
        // rows add nothing.
        size_t wire;   // bytes per line on the data port
        std::vector<std::string> commands;
    } cases[] = {
        {5, 1728, 1734, {}},
        {12, 2368, 2374, {}},
        {2, 2048, 2048, {"LPI 200", "SHA 64"}},
        {9, 2048, 2048, {"LPI 200", "SHA 64"}},
        {7, 4096, 4096,
         {"Direction:F", "LPIsel:3", std::string("Contrast:\xCF"), std::string("Format:\xFF\x3F"), "Shades:64", "Mark:"}},
    };
    for (const Case& c : cases) {
        Connected t(c.type);
        ASSERT_TRUE(t.device.connect()) << c.type;
        // Longer than any row's line, so the comparison below also shows that the device cuts the
        // input to its type's length.
        std::vector<uint8_t> line = ramp(8192);
        if (c.type == 7) std::fill(line.begin(), line.end(), uint8_t{40});
        EXPECT_EQ(t.device.writeLine(line.data(), 8192, 2), 0) << c.type;
        // An ASSERT, because lines()[0] below needs at least one line to have arrived.
        ASSERT_TRUE(waitUntil([&] { return t.printer.lineCount() == 2; })) << c.type;
        EXPECT_EQ(t.printer.dataBytes().size(), 2 * c.wire) << c.type;
        EXPECT_EQ(t.printer.lines()[0].data, std::vector<uint8_t>(line.begin(), line.begin() + static_cast<long>(c.bytes)));
        EXPECT_EQ(t.printer.commands(), c.commands) << c.type;
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(t.printer.errors().empty()) << c.type << ": " << t.printer.errors().front();
    }
}

// A printer listening below port 500 is reached there: the printer's own rule takes ports from
// 100 (the program's own links keep theirs from 500).
TEST(PrinterDevice, APortFrom100IsReachedAsAnyOther) {
    std::optional<PrinterStandin> printer;
    std::string error;
    // Tries 499 downwards until a start succeeds; a failed start empties the optional, which keeps
    // the loop going.
    for (uint16_t port = 499; port >= 400 && !printer; --port) {
        printer.emplace(standin::PrinterStandinOptions{.port = port, .type = 5});
        if (!printer->start(&error)) printer.reset();
    }
    if (!printer) GTEST_SKIP() << "no port in 400..499 could be bound here (" << error << ")";
    ASSERT_LT(printer->port(), 500);
    PrinterDevice device;
    device.setType(5);
    device.setHost("127.0.0.1");
    device.setPort(printer->port());
    ASSERT_TRUE(device.connect());
    const std::vector<uint8_t> line = ramp(8192);
    EXPECT_EQ(device.writeLine(line.data(), 8192, 1), 0);
    EXPECT_TRUE(waitUntil([&] { return printer->lineCount() == 1; })) << "port " << printer->port();
    EXPECT_EQ(printer->connectionsAccepted(), 1);
}

TEST(PrinterDevice, ResetSequenceBeforeTheFirstLineAfterAFailure) {
    Connected t(5);
    t.device.setResetPending();
    ASSERT_TRUE(t.device.connect());
    // connect() itself uses up the pending reset, before any line is written.
    EXPECT_FALSE(t.device.resetPending());
    const std::vector<uint8_t> line = ramp(1728);
    EXPECT_EQ(t.device.writeLine(line.data(), 1728, 1), 0);
    ASSERT_TRUE(waitUntil([&] { return t.printer.lineCount() == 1; }));
    EXPECT_EQ(t.printer.resetBytes(), std::vector<size_t>{3480});
    // Setting the same type keeps a pending reset; another type drops it; 13 and -1 change nothing.
    t.device.setResetPending();
    t.device.setType(5);
    EXPECT_TRUE(t.device.resetPending());
    t.device.setType(13);
    t.device.setType(-1);
    EXPECT_EQ(t.device.getType(), 5);
    t.device.setType(12);
    EXPECT_FALSE(t.device.resetPending());
}

// Links that record what they are asked to send and fail the write numbered `failAt`.
struct FakeLinks {
    // Counts from 1 across all links of this factory; the default 0 lets the writes succeed.
    int failAt = 0;
    int writes = 0;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> sent;
    // The links keep a pointer to this object, so it must outlive the device using them.
    PrinterLinkFactory factory() {
        return [this](const std::string&, uint16_t port) {
            struct Link final : PrinterLink {
                FakeLinks* owner;
                uint16_t port;
                int write(const uint8_t* data, int length, int) override {
                    // A failed write is counted but not recorded in sent.
                    if (++owner->writes == owner->failAt) return -1;
                    owner->sent.emplace_back(port, std::vector<uint8_t>(data, data + length));
                    return length;
                }
            };
            auto link = std::make_unique<Link>();
            link->owner = this;
            link->port = port;
            return link;
        };
    }
};

TEST(PrinterDevice, AFailingCommandStopsTheSetUp) {
    for (int type : {2, 7, 9}) {
        FakeLinks links;
        links.failAt = 2;  // the second command
        PrinterDevice device(links.factory());
        device.setType(type);
        device.setPort(1000);
        EXPECT_FALSE(device.connect()) << type;
        EXPECT_FALSE(device.isConnected());
        // Type 7 has six commands, so a set-up that carried on past the second would leave five
        // entries here.
        ASSERT_EQ(links.sent.size(), 1u) << "no command after the failing one, type " << type;
        EXPECT_EQ(links.sent[0].first, 1001) << "commands go to the control port";
        // The block is 256 bytes even for a short command such as the seven characters of "LPI
        // 200".
        EXPECT_EQ(links.sent[0].second.size(), 256u);
    }
}

TEST(PrinterDevice, RefusedControlPortLeavesItUnconnected) {
    Connected t(7);
    t.printer.refuseControl(true);
    EXPECT_FALSE(t.device.connect());
    EXPECT_TRUE(t.printer.commands().empty());
    EXPECT_TRUE(t.printer.lines().empty());
}

TEST(PrinterDevice, TypesWithoutLinksAcceptNoLines) {
    for (int type : {0, 1, 3, 4, 6, 8, 10, 11}) {
        PrinterDevice device;
        device.setType(type);
        // Connecting succeeds with no host set and no printer listening; only writeLine() shows
        // the difference, returning 1 instead of 0.
        EXPECT_TRUE(device.connect());
        const std::vector<uint8_t> line(4096, 1);
        EXPECT_EQ(device.writeLine(line.data(), 4096, 1), 1) << type;
    }
    PrinterDevice device;
    EXPECT_EQ(device.writeLine(nullptr, 10, 1), 1);
    // Type 4 still has a line length although it accepts no lines.
    EXPECT_EQ(PrinterDevice::lineLength(4), 1184);
    EXPECT_EQ(PrinterDevice::lineLength(12), 2368);
}

}  // namespace
}  // namespace qv
