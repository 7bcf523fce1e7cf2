#include "core/thread/WorkerThread.h"

#include <exception>
#include <typeinfo>

#include "platform/MessageBoxService.h"
#include "platform/NamedThread.h"

namespace qv {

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
    result_ = result;
    running_.store(false, std::memory_order_release);
}

}  // namespace qv
