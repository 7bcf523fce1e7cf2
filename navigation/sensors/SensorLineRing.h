#pragma once
// The 8 KiB ring in which a sensor reader gathers a port's bytes and from which it takes
// lines: a line ends at a CR or an LF (so CR LF gives the line and then an empty one); a line
// longer than the reader's longest line is dropped and comes out empty, its terminator still
// consumed.
//
// Bytes that can never end a line of an acceptable length (noise at a wrong baud rate, a
// device that sends no line ends) are dropped as soon as they pass the longest line, and the
// ring keeps dropping up to the next line end: such a line is still dropped whole, and the
// ring never fills up with bytes that would make it deaf to every later chunk.

#include <array>
#include <cstddef>
#include <string>

namespace qv {

class SensorLineRing {
public:
    static constexpr size_t kCapacity = 8192;

    explicit SensorLineRing(size_t longestLine) : longestLine_(longestLine) {}

    void clear();
    // Copies the bytes in when they fit without reaching the read index; otherwise the whole
    // chunk is discarded (false).
    bool append(const char* data, size_t count);
    // The next complete line (empty for an empty or a dropped line), or false while no line
    // end waits.
    bool takeLine(std::string& line);
    size_t pending() const { return (write_ + kCapacity - read_) % kCapacity; }

private:
    const size_t longestLine_;
    std::array<char, kCapacity> bytes_{};
    size_t read_ = 0;
    size_t write_ = 0;
    bool discarding_ = false;  // a line grew past the longest: drop up to its end
};

}  // namespace qv
