#include "navigation/serial/NavLineAssembler.h"

namespace qv {

bool NavLineAssembler::push(char c, std::string& line) {
    if (c == '\r') c = '\n';
    if (c != '\n') {
        // Characters past the longest line are lost; the line end still closes the line.
        if (length_ < kMaxLineCharacters) buffer_[static_cast<size_t>(length_++)] = c;
        return false;
    }
    buffer_[static_cast<size_t>(length_)] = '\n';
    const int length = length_ + 1;
    length_ = 0;
    if (length <= 2) return false;
    line.assign(buffer_.data(), static_cast<size_t>(length));
    return true;
}

}  // namespace qv
