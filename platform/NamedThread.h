#pragma once
// Threads that show a name in debuggers and in the process's thread list.

#include <string>
#include <string_view>
#include <thread>

namespace qv::platform {

// Names the calling thread; Linux keeps at most 15 characters, so longer names are cut.
void setCurrentThreadName(std::string_view name);
std::string currentThreadName();

// Starts fn on a new thread that names itself first. The caller joins it.
template <class Fn>
std::thread startNamedThread(std::string name, Fn&& fn) {
    return std::thread([name = std::move(name), fn = std::forward<Fn>(fn)]() mutable {
        setCurrentThreadName(name);
        fn();
    });
}

}  // namespace qv::platform
