/*
 * Formats socket messages for a sink kept in one atomic pointer, so it can be replaced while other
 * threads log. Listen failures bypass the sink and go straight to standard error.
 */
#include "common/net/SocketLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace qv::net {

namespace {
std::atomic<SocketLogSink> g_sink{nullptr};
}  // namespace

void setSocketLogSink(SocketLogSink sink) { g_sink.store(sink); }

void socketLog(uint32_t severity, const char* format, ...) {
    // Loaded once, so a concurrent change to nullptr cannot fall between the test and the call.
    SocketLogSink sink = g_sink.load();
    if (!sink) return;
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink(severity, text);
}

void sayCannotListen(const std::string& who, const std::string& what, uint16_t port, int error) {
    const std::string reason = std::error_code(error, std::generic_category()).message();
    std::fprintf(stderr, "%s cannot listen on %s %u: %s\n", who.c_str(), what.c_str(), static_cast<unsigned>(port),
                 reason.c_str());
    std::fflush(stderr);
}

}  // namespace qv::net
