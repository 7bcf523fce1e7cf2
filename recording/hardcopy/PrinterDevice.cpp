/*
 * Opens the links to a network chart printer, puts it into its raster mode and pushes lines to it,
 * with the type number choosing the steps. Callers set type, host and port first, then connect()
 * makes the links through the factory and sends the set-up, and writeLine() follows on the data
 * link. Commands and lines all pass through send(), which turns a missing link, an error or a
 * short write into one plain failure. Nothing here retries: the caller counts failures and decides
 * when to close.
 */
#include "recording/hardcopy/PrinterDevice.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/net/ESocket.h"

namespace qv {

namespace {

// Indexed by type. Types without a data link have entries too, because the worker sizes its line
// from this table before writeLine() refuses the type.
constexpr int kLineLengths[PrinterDevice::kTypeCount] = {2048, 1728, 2048, 2048, 1184, 1728, 2048,
                                                         4096, 2048, 2048, 4096, 2368, 2368};
constexpr uint8_t kHeaderType5[6] = {0x1B, 0x2A, 0x72, 0x06, 0xC0, 0x01};
constexpr uint8_t kHeaderType12[6] = {0x1B, 0x2A, 0x72, 0x09, 0x40, 0x01};

class TcpPrinterLink final : public PrinterLink {
public:
    TcpPrinterLink(const std::string& host, uint16_t port, net::OwnListeners* ownListeners = nullptr) {
        socket_.setOwnListeners(ownListeners, "quorvane: printer link");
        socket_.setHost(host.c_str());
        // The operator's port (from 100, as the printer dialog takes it, and the control link
        // one above the highest base port); no port must not leave the socket on its default
        // port: that link fails.
        usable_ = port >= PrinterDevice::kLowestPort && port <= PrinterDevice::kHighestPort + 1;
        if (usable_) socket_.setPeerPort(port);
        socket_.setRecvBufferSize(8192);
        socket_.setSendBufferSize(32768);
        socket_.setMode(net::ESocket::kModeClient);
        socket_.setConfigSource(net::ESocket::kConfigFromCaller);
        if (usable_) socket_.open();
    }
    ~TcpPrinterLink() override { socket_.close(true); }

    int write(const uint8_t* data, int length, int timeoutMs) override {
        return usable_ ? socket_.write(data, length, timeoutMs) : -1;
    }

private:
    net::ESocket socket_;
    bool usable_ = false;
};

void pauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

std::unique_ptr<PrinterLink> tcpPrinterLink(const std::string& host, uint16_t port) {
    return std::make_unique<TcpPrinterLink>(host, port);
}

PrinterLinkFactory tcpPrinterLinks(net::OwnListeners& ownListeners) {
    return [&ownListeners](const std::string& host, uint16_t port) -> std::unique_ptr<PrinterLink> {
        return std::make_unique<TcpPrinterLink>(host, port, &ownListeners);
    };
}

int PrinterDevice::lineLength(int type) {
    return type >= 0 && type < kTypeCount ? kLineLengths[type] : 2048;
}

bool PrinterDevice::hasDataLink(int type) {
    // These are the types for which connect() opens links; a type added here needs its own case
    // there as well.
    return type == 2 || type == 5 || type == 7 || type == 9 || type == 12;
}

bool PrinterDevice::hasControlLink(int type) {
    return type == 2 || type == 7 || type == 9;
}

void PrinterDevice::setType(int type) {
    // Setting the same type again returns early, so a reset left pending by a switch-off survives
    // until the next connect().
    if (type == type_ || type < 0 || type >= kTypeCount) return;
    type_ = type;
    resetPending_ = false;
}

void PrinterDevice::openLinks(bool control) {
    if (control) {
        // The old link is destroyed before the factory runs; assignment alone would hold both
        // connections to the same port open for a moment.
        controlLink_.reset();
        controlLink_ = factory_(host_, static_cast<uint16_t>(port_ + 1));
    }
    dataLink_.reset();
    dataLink_ = factory_(host_, port_);
}

bool PrinterDevice::send(PrinterLink* link, std::span<const uint8_t> bytes) {
    if (!link) return false;
    const int length = static_cast<int>(bytes.size());
    return link->write(bytes.data(), length, kWriteTimeoutMs) == length;
}

bool PrinterDevice::command(std::span<const uint8_t> bytes) {
    // Every command goes out as a full 256-byte block: "LPI 200" is 7 characters followed by 249
    // zero bytes, and longer text is cut.
    uint8_t block[kCommandBytes] = {};
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), kCommandBytes), block);
    return send(controlLink_.get(), block);
}

bool PrinterDevice::command(std::string_view text) {
    return command(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool PrinterDevice::connect() {
    switch (type_) {
    case 2:
    case 9:
        openLinks(true);
        pauseMs(100);
        // The first failed command stops the chain and leaves the device unconnected.
        connected_ = command("LPI 200") && command("SHA 64");
        break;
    case 5:
    case 12:
        openLinks(false);
        if (resetPending_) {
            // Cleared before sending, so the 3480-byte sequence is tried once; its result is
            // ignored.
            resetPending_ = false;
            std::vector<uint8_t> reset(2 * kResetPairs);
            for (size_t i = 0; i < reset.size(); i += 2) {
                reset[i] = 0x1B;
                reset[i + 1] = 0x41;
            }
            send(dataLink_.get(), reset);
            pauseMs(10);
        }
        // Set without testing the link: a dead one shows up only when writeLine() fails.
        connected_ = true;
        break;
    case 7: {
        openLinks(true);
        static constexpr uint8_t kContrast[] = {'C', 'o', 'n', 't', 'r', 'a', 's', 't', ':', 0xCF};
        static constexpr uint8_t kFormat[] = {'F', 'o', 'r', 'm', 'a', 't', ':', 0xFF, 0x3F};
        connected_ = command("Direction:F") && command("LPIsel:3") && command(kContrast) && command(kFormat) &&
                     command("Shades:64") && command("Mark:");
        break;
    }
    default:
        connected_ = true;  // no links: every line fails
        break;
    }
    return connected_;
}

void PrinterDevice::close() {
    connected_ = false;
    controlLink_.reset();
    dataLink_.reset();
}

int PrinterDevice::writeLine(const uint8_t* data, int length, int count) {
    if (!data || length <= 0 || count <= 0) return 1;
    if (!hasDataLink(type_)) return 1;
    const int bytes = lineLength(type_);
    // May span more than `data` holds; when `length` is short, the padded copy replaces it before
    // any byte is read. For type 5, 1000 bytes gain 728 of white.
    std::span<const uint8_t> line(data, static_cast<size_t>(bytes));
    if (length < bytes) {
        padded_.assign(static_cast<size_t>(bytes), 255);
        std::copy_n(data, length, padded_.begin());
        line = padded_;
    }
    // A failure returns at once, so earlier copies, or a header without its line, may already have
    // gone out.
    for (int i = 0; i < count; ++i) {
        if (type_ == 5 && !send(dataLink_.get(), kHeaderType5)) return 1;
        if (type_ == 12 && !send(dataLink_.get(), kHeaderType12)) return 1;
        if (!send(dataLink_.get(), line)) return 1;
    }
    return 0;
}

}  // namespace qv
