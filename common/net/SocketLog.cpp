#include "common/net/SocketLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace qv::net {

namespace {
std::atomic<SocketLogSink> g_sink{nullptr};
}  // namespace

void setSocketLogSink(SocketLogSink sink) { g_sink.store(sink); }

void socketLog(uint32_t severity, const char* format, ...) {
    SocketLogSink sink = g_sink.load();
    if (!sink) return;
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink(severity, text);
}

}  // namespace qv::net
