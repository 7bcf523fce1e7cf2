#pragma once
// Where socket-level failures are reported. Every text is cut to 127 characters and handed
// to one process-wide sink together with a severity; the default sink discards it (the
// program shows none of these texts and keeps no log file). Tests install a recording sink.

#include <cstdint>

namespace qv::net {

inline constexpr uint32_t kLogStartup = 0x1000001;
inline constexpr uint32_t kLogLinkError = 0x2000001;
inline constexpr uint32_t kLogNotice = 0x3000001;

using SocketLogSink = void (*)(uint32_t severity, const char* text);

// nullptr restores the discarding sink.
void setSocketLogSink(SocketLogSink sink);

// Formats into a 128-byte buffer and hands the text to the sink.
void socketLog(uint32_t severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qv::net
