#pragma once
// Where socket-level failures are reported. Every text is cut to 127 characters and handed
// to one process-wide sink together with a severity; the default sink discards it (the
// program shows none of these texts and keeps no log file). Tests install a recording sink.

#include <cstdint>
#include <string>

namespace qv::net {

inline constexpr uint32_t kLogStartup = 0x1000001;
inline constexpr uint32_t kLogLinkError = 0x2000001;
inline constexpr uint32_t kLogNotice = 0x3000001;

using SocketLogSink = void (*)(uint32_t severity, const char* text);

// nullptr restores the discarding sink.
void setSocketLogSink(SocketLogSink sink);

// Formats into a 128-byte buffer and hands the text to the sink.
void socketLog(uint32_t severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Unlike the texts above, a port a program cannot listen on is said to the operator, on the
// standard error in one line: "<who> cannot listen on <what> <port>: <reason>", for example
// "quorvane: topside link 0 cannot listen on command port 1900: Address already in use".
void sayCannotListen(const std::string& who, const std::string& what, uint16_t port, int error);

}  // namespace qv::net
