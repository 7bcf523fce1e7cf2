#pragma once
// The serial driver marks line conditions inside the received bytes (termios PARMRK):
// a break arrives as FF 00 00, a character with a parity or framing error c as FF 00 c, and
// a data byte FF doubled. This decoder turns that stream back into the data bytes and
// reports breaks. An escape cut between two reads is carried into the next one.

#include <cstddef>
#include <cstdint>

namespace qv {

class LineStatusDecoder {
public:
    // Decodes in place: the data bytes are written to the front of buf. Returns their
    // count; breakSeen is set when the bytes held a break (it is never cleared here).
    size_t decode(uint8_t* buf, size_t n, bool& breakSeen);
    void reset() { state_ = State::Data; }

private:
    enum class State { Data, Mark, MarkZero };
    State state_ = State::Data;
};

}  // namespace qv
