#pragma once
// A routine on a thread of its own, named "<name>_<index>" so that debuggers and the
// process's thread list show it. An exception escaping the routine is reported in a
// "Fatal Exception" box naming the thread before it goes on and ends the program.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace qv {

class WorkerThread {
public:
    using Routine = std::function<int()>;

    // Longest name kept, in characters (the formatter's buffer holds one more for the end).
    static constexpr std::size_t kNameCapacity = 99;

    WorkerThread() = default;
    ~WorkerThread();  // joins a thread still running
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Forgets a finished thread: no thread, empty name. Joins first when needed.
    void clear();

    // Formats the name, starts the routine on a new thread and returns true; false when a
    // thread of this object is still attached (join or clear it first).
    bool start(std::string_view name, int index, Routine routine);

    // True from start until the routine has returned.
    bool running() const { return running_.load(std::memory_order_acquire); }
    // Waits for the thread to end; returns the routine's result (0 when none ran).
    int join();
    bool joinable() const { return thread_.joinable(); }
    bool onThisThread() const { return thread_.get_id() == std::this_thread::get_id(); }

    const std::string& name() const { return name_; }

    // "<name>_<index>" cut to kNameCapacity characters.
    static std::string formatName(std::string_view name, int index);
    // The text of the crash box for an exception escaping the routine of threadName.
    static std::string crashText(std::string_view threadName, std::string_view exceptionText);

private:
    void body();

    std::thread thread_;
    std::string name_;
    Routine routine_;
    std::atomic<bool> running_{false};
    int result_ = 0;
};

}  // namespace qv
