#pragma once
// Setting a line speed that has no termios constant (14400 among the accepted rates).

namespace qv::detail {

// Sets input and output speed of the terminal fd to baud through the kernel's free-rate
// interface; returns false when the device refuses it.
bool setArbitrarySerialSpeed(int fd, int baud);

}  // namespace qv::detail
