#include "core/thread/WorkerThread.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "platform/MessageBoxService.h"
#include "platform/NamedThread.h"

namespace qv {
namespace {

// The name of the worker thread running on this thread, for the crash report of a fault.
thread_local const char* tCurrentWorkerName = nullptr;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction gPreviousActions[sizeof kFaultSignals / sizeof kFaultSignals[0]];

const char* faultName(int signal) {
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
        return "AccessViolation";
    case SIGFPE:
        return "DivideByZero";
    default:
        return "";
    }
}

// A fault on a worker thread: say which thread and where, then hand the signal to whoever
// handled it before (the default action ends the program). Only async-signal-safe calls:
// a message box cannot be shown from here, so the report goes to stderr.
// Appends text or a fixed-width hexadecimal number to a buffer without any library call
// that is unsafe in a signal handler.
struct FaultText {
    char bytes[200];
    std::size_t length = 0;
    void add(const char* text) {
        while (*text && length < sizeof bytes) bytes[length++] = *text++;
    }
    void addHex(std::uintptr_t value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0 && length < sizeof bytes; shift -= 4)
            bytes[length++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
};

void onFault(int signal, siginfo_t* info, void*) {
    if (tCurrentWorkerName) {
        FaultText text;
        text.add("[Fatal Exception] Thread:");
        text.add(tCurrentWorkerName);
        text.add(" Code:");
        text.addHex(static_cast<unsigned>(signal), 8);
        text.add("(");
        text.add(faultName(signal));
        text.add(") At:");
        text.addHex(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 2 * sizeof(void*));
        text.add("\n");
        [[maybe_unused]] ssize_t w = ::write(STDERR_FILENO, text.bytes, text.length);
    }
    for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
        if (kFaultSignals[i] == signal) ::sigaction(signal, &gPreviousActions[i], nullptr);
    ::raise(signal);
}

void installFaultReport() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kFaultSignals); ++i)
            ::sigaction(kFaultSignals[i], &action, &gPreviousActions[i]);
    });
}

}  // namespace

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::clear() {
    join();
    name_.clear();
    routine_ = nullptr;
    result_ = 0;
}

bool WorkerThread::start(std::string_view name, int index, Routine routine) {
    if (thread_.joinable()) return false;
    name_ = formatName(name, index);
    routine_ = std::move(routine);
    result_ = 0;
    installFaultReport();
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { body(); });
    return true;
}

int WorkerThread::join() {
    if (thread_.joinable() && !onThisThread()) thread_.join();
    return result_;
}

std::string WorkerThread::formatName(std::string_view name, int index) {
    std::string text(name);
    text += '_';
    text += std::to_string(index);
    if (text.size() > kNameCapacity) text.resize(kNameCapacity);
    return text;
}

std::string WorkerThread::crashText(std::string_view threadName, std::string_view exceptionText) {
    std::string text = "Thread:";
    text += threadName;
    text += " Exception:";
    text += exceptionText;
    return text;
}

void WorkerThread::body() {
    platform::setCurrentThreadName(name_);
    tCurrentWorkerName = name_.c_str();
    int result = 0;
    try {
        if (routine_) result = routine_();
    } catch (...) {
        // Report which thread died and why, then let the exception go on: leaving the
        // thread's function with it ends the program through std::terminate.
        std::string what = "unknown";
        try {
            throw;
        } catch (const std::exception& e) {
            what = std::string(typeid(e).name()) + ": " + e.what();
        } catch (...) {
        }
        platform::MessageBoxService::instance().show("Fatal Exception", crashText(name_, what),
                                                     platform::BoxButtons::Ok,
                                                     platform::BoxIcon::Error);
        throw;
    }
    tCurrentWorkerName = nullptr;
    result_ = result;
    running_.store(false, std::memory_order_release);
}

}  // namespace qv
