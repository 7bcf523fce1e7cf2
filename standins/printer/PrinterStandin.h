#pragma once
// Our stand-in for a network line-scan chart printer, written from what the print worker
// expects of one. It emulates one printer type at a time: the data port and, for types 2, 7
// and 9, the control port at data port + 1 (port 0 picks a free pair). It checks what it gets
// (256-byte command blocks in the type's order, the 6-byte line headers of types 5 and 12, the
// grey range of the type), records everything, and can write the lines it received as a PGM.
//
// One connection per port at a time; a newcomer replaces the current one. Fault switches:
// refuse every connection (the ports stop listening, so connects are refused), refuse the
// control port only, and close after N more lines (then refuse, as a printer switched off).
//
//   standin::PrinterStandin printer({.type = 5});
//   ASSERT_TRUE(printer.start());
//   ... point "HostName" and "BasePort" at 127.0.0.1 and printer.port() ...
//   waitUntil([&] { return printer.lineCount() >= 10; });

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::standin {

struct PrinterStandinOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;
    int type = 5;
};

// One line as received: its data bytes (the header of types 5 and 12 removed).
struct PrintedLine {
    int connection = 0;  // 1 for the first connection accepted
    std::vector<std::uint8_t> data;
};

class PrinterStandin {
public:
    static constexpr std::size_t kCommandBytes = 256;

    explicit PrinterStandin(PrinterStandinOptions options = {});
    ~PrinterStandin();
    PrinterStandin(const PrinterStandin&) = delete;
    PrinterStandin& operator=(const PrinterStandin&) = delete;

    // Binds the ports and starts the thread; false (with error) when they cannot be had.
    bool start(std::string* error = nullptr);
    void stop();
    // One pass: wait up to waitMs for the sockets, accept, read, check.
    void runOnce(int waitMs);

    std::uint16_t port() const { return dataPort_.load(); }
    int type() const { return options_.type; }
    // Line bytes of the type (1728, 2368, 2048 or 4096).
    std::size_t lineBytes() const;
    bool hasControlPort() const;

    int connectionsAccepted() const;
    std::size_t lineCount() const;
    std::vector<PrintedLine> lines() const;
    // The commands received in order: each block's text up to its first zero byte.
    std::vector<std::string> commands() const;
    // Reset-sequence bytes (ESC 'A' pairs) received at the start of each connection, in order.
    std::vector<std::size_t> resetBytes() const;
    // Everything received on the data port, all connections one after the other.
    std::vector<std::uint8_t> dataBytes() const;
    // What broke the printer's expectations: a block not padded with zeros, commands out of
    // order, a byte outside a line, a grey value out of the type's range, lines before set-up.
    std::vector<std::string> errors() const;

    void refuseConnections(bool refuse);
    void refuseControl(bool refuse);
    // After n more lines the connections close and further ones are refused.
    void closeAfterLines(int n);

    // The lines received as a PGM (one row per line, the type's grey range as maxval).
    bool writePgm(const std::string& path) const;

private:
    struct Port {
        int listener = -1;
        int reserved = -1;  // while refusing: bound, not listening, so the port stays ours
        int connection = -1;
        std::uint16_t number = 0;
        std::vector<std::uint8_t> pending;
    };
    bool listen(Port& port, std::uint16_t number, std::string& error);
    void closeListener(Port& port);
    // Stops listening but keeps the port bound: connects are refused, and no other socket
    // can take the port meanwhile.
    void refuse(Port& port);
    void reopen(Port& port);
    void closeConnection(Port& port);
    void applyRefusals();
    bool readInto(Port& port);
    // closing: the data connection ends, so whatever it holds is taken now.
    void parseData(bool closing = false);
    void parseCommands();
    void lineDone(std::vector<std::uint8_t> data);
    void loop();
    void wake();
    std::vector<std::string> expectedCommands() const;

    PrinterStandinOptions options_;
    mutable std::mutex mutex_;
    Port data_;
    Port control_;
    bool refuseAll_ = false;
    bool refuseControl_ = false;
    int closeAfter_ = -1;
    int connections_ = 0;
    bool afterReset_ = false;  // the current connection is past its reset sequence
    std::vector<PrintedLine> lines_;
    std::vector<std::string> commands_;
    std::size_t commandsThisConnection_ = 0;
    std::vector<std::size_t> resetBytes_;
    std::vector<std::uint8_t> dataBytes_;
    std::vector<std::string> errors_;
    std::atomic<std::uint16_t> dataPort_{0};
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace qv::standin
