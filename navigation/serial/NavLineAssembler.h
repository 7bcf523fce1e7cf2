#pragma once
// Cuts received bytes into navigation lines: a carriage return counts as a line feed, a line
// keeps at most 998 characters before its line feed, and only lines of more than two
// characters (line feed included) come out.

#include <array>
#include <string>

namespace qv {

class NavLineAssembler {
public:
    static constexpr int kMaxLineCharacters = 998;  // before the line end
    static constexpr int kLineBufferSize = 1000;

    // Takes one byte; true when it completed a line, which is then in line.
    bool push(char c, std::string& line);
    // Drops the line being assembled.
    void reset() { length_ = 0; }

private:
    std::array<char, kLineBufferSize> buffer_{};
    int length_ = 0;
};

}  // namespace qv
