/*
 * Stores bytes in a circular array and hands them back as lines.
 */
#include "navigation/sensors/SensorLineRing.h"

namespace qv {

void SensorLineRing::clear() {
    read_ = write_ = 0;
    discarding_ = false;
}

bool SensorLineRing::append(const char* data, size_t count) {
    // One slot stays free, since equal indices mean empty: with 8000 bytes pending, 191 more fit
    // and 192 are refused.
    if (count >= kCapacity - pending()) return false;
    for (size_t i = 0; i < count; ++i) {
        bytes_[write_] = data[i];
        write_ = (write_ + 1) % kCapacity;
    }
    return true;
}

bool SensorLineRing::takeLine(std::string& line) {
    const size_t waiting = pending();
    size_t length = 0;
    while (length < waiting) {
        const char c = bytes_[(read_ + length) % kCapacity];
        if (c == '\r' || c == '\n') break;
        ++length;
    }
    if (length == waiting) {
        // No line end yet. Past the longest line these bytes cannot form a line any more.
        if (waiting > longestLine_) {
            // With a longest line of 128, 129 waiting bytes are dropped, while 128 may still get
            // their terminator.
            read_ = write_;
            discarding_ = true;
        }
        return false;
    }
    line.clear();
    // The tail of a line being dropped comes out empty too, however short.
    if (!discarding_ && length <= longestLine_) {
        line.reserve(length);
        for (size_t i = 0; i < length; ++i) line.push_back(bytes_[(read_ + i) % kCapacity]);
    }
    discarding_ = false;
    read_ = (read_ + length + 1) % kCapacity;
    return true;
}

}  // namespace qv
