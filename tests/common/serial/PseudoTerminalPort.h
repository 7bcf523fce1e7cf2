#pragma once
// A pseudo-terminal standing in for the device behind a COM port: the code under test opens
// the slave side through the normal COM-port path (a link named like the device points at
// it), and the test talks to the master side. Removing and creating it again stands for a
// USB adapter that is unplugged and plugged back in.

#include <termios.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::test {

class PseudoTerminalPort {
public:
    // Links <folder>/tty<comPort - 1> to a new pseudo-terminal. Point the serial device
    // prefix at prefixFor(folder) to reach it as COM comPort.
    PseudoTerminalPort(const std::filesystem::path& folder, int comPort);
    ~PseudoTerminalPort();
    PseudoTerminalPort(const PseudoTerminalPort&) = delete;
    PseudoTerminalPort& operator=(const PseudoTerminalPort&) = delete;

    static std::string prefixFor(const std::filesystem::path& folder);

    // Writes all bytes to the master side (what the device sends).
    void send(std::string_view bytes);
    // Reads what the code under test wrote, waiting up to timeoutMs for the first byte.
    std::string receive(int timeoutMs);
    // Waits until at least n bytes wait in the device's input (delivery is asynchronous).
    bool waitInputQueued(size_t n, int timeoutMs) const;
    // Closes the master and removes the link: the device is gone.
    void remove();
    // A new pseudo-terminal behind the same link.
    void create();
    bool present() const { return master_ >= 0; }
    // The line settings the code under test gave the device.
    termios lineSettings() const;

private:
    std::filesystem::path link_;
    int master_ = -1;
    int slave_ = -1;  // held open so the slave side stays usable between opens by the code
};

}  // namespace qv::test
