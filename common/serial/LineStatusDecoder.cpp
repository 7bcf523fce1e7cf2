#include "common/serial/LineStatusDecoder.h"

namespace qv {

size_t LineStatusDecoder::decode(uint8_t* buf, size_t n, bool& breakSeen) {
    size_t out = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = buf[i];
        switch (state_) {
        case State::Data:
            if (c == 0xFF) state_ = State::Mark;
            else buf[out++] = c;
            break;
        case State::Mark:
            if (c == 0x00) {
                state_ = State::MarkZero;
            } else {
                // FF FF is the data byte FF. FF followed by anything else cannot come from the
                // driver; the byte is kept and the lone FF dropped, so the output never grows
                // past the input (decoding runs in place).
                buf[out++] = c;
                state_ = State::Data;
            }
            break;
        case State::MarkZero:
            if (c == 0x00) breakSeen = true;
            else buf[out++] = c;  // a character received with an error is passed on as received
            state_ = State::Data;
            break;
        }
    }
    return out;
}

}  // namespace qv
