#pragma once
// One network line-scan chart printer, driven by the print worker: a TCP data link that
// carries raster lines and, for some printer types, a control link (base port + 1) carrying
// 256-byte text commands. The type (0..12) decides which links exist, how the printer is set
// up after connecting and how many bytes one raster line has. It knows nothing of sonar data.
//
// Links are made by a factory, so a test can give links that fail where it wants; the
// program's links are TCP clients (ESocket) with a 2-second write limit. A PrinterDevice
// belongs to the print worker thread alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/settings/SettingRanges.h"

namespace qv {

namespace net {
class OwnListeners;
}

// One link to the printer: a write succeeds only when every byte went out.
class PrinterLink {
public:
    virtual ~PrinterLink() = default;
    // Bytes written, or -1 when the link failed.
    virtual int write(const uint8_t* data, int length, int timeoutMs) = 0;
};

using PrinterLinkFactory = std::function<std::unique_ptr<PrinterLink>(const std::string& host, uint16_t port)>;

// The program's links: a TCP client on the host and port, opened at once.
std::unique_ptr<PrinterLink> tcpPrinterLink(const std::string& host, uint16_t port);
// The same links, never connected to one of the program's own listening ports (which must
// outlive every link made).
PrinterLinkFactory tcpPrinterLinks(net::OwnListeners& ownListeners);

class PrinterDevice {
public:
    static constexpr int kTypeCount = 13;
    static constexpr int kCommandBytes = 256;
    static constexpr int kResetPairs = 1740;
    static constexpr int kWriteTimeoutMs = 2000;
    static constexpr int kLongestLine = 4096;
    // The ports a printer may listen on: from 100 (the printer dialog's rule) to 65000, and the
    // control link on the port above its base port.
    static constexpr int kLowestPort = settings::kPrinterPort.lo;
    static constexpr int kHighestPort = settings::kPrinterPort.hi;

    explicit PrinterDevice(PrinterLinkFactory factory = tcpPrinterLink) : factory_(std::move(factory)) {}

    // Bytes of one line the worker makes for a type (the printer's width); 2048 outside 0..12.
    static int lineLength(int type);
    // Whether the type has a data link at all (the others accept no lines).
    static bool hasDataLink(int type);
    static bool hasControlLink(int type);

    void setType(int type);  // 0..12 and different: taken, and a pending reset dropped
    void setHost(const std::string& host) { host_ = host; }
    void setPort(int port) { port_ = static_cast<uint16_t>(port); }
    void setResetPending() { resetPending_ = true; }
    int getType() const { return type_; }
    bool isConnected() const { return connected_; }
    bool resetPending() const { return resetPending_; }

    // Opens the links of the type and sets the printer up; true when connected.
    bool connect();
    void close();
    // Sends the line `count` times in the type's form; 0 when every send succeeded, 1
    // otherwise. The bytes sent per line are the type's, whatever `data` holds: a shorter
    // line is sent padded with white (255).
    int writeLine(const uint8_t* data, int length, int count);

private:
    bool send(PrinterLink* link, std::span<const uint8_t> bytes);
    bool command(std::string_view text);
    bool command(std::span<const uint8_t> bytes);
    void openLinks(bool control);

    PrinterLinkFactory factory_;
    bool connected_ = false;
    int type_ = 5;
    std::string host_;
    uint16_t port_ = 0;
    bool resetPending_ = false;
    std::unique_ptr<PrinterLink> controlLink_;
    std::unique_ptr<PrinterLink> dataLink_;
    std::vector<uint8_t> padded_;
};

}  // namespace qv
