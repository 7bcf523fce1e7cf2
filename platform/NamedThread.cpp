/*
 * Sets and reads the calling thread's own name through pthreads.
 */
#include "platform/NamedThread.h"

#include <pthread.h>

namespace qv::platform {

void setCurrentThreadName(std::string_view name) {
    // A longer name would fail with ERANGE, changing nothing.
    std::string cut(name.substr(0, 15));
    ::pthread_setname_np(::pthread_self(), cut.c_str());
}

std::string currentThreadName() {
    // Zeroed, so a failed read gives "".
    char buf[32] = {};
    ::pthread_getname_np(::pthread_self(), buf, sizeof buf);
    return buf;
}

}  // namespace qv::platform
