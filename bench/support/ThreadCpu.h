#pragma once
// CPU seconds of this process's threads, read from /proc/self/task: a bench that runs a
// stand-in beside the program it measures counts the two apart.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qv::bench {

// CPU seconds (user and system) of the threads the predicate picks by their name and id.
template <class Pick>
double threadCpuSeconds(Pick pick) {
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        const long tid = std::atol(task.path().filename().c_str());
        if (!pick(name, tid)) continue;
        std::ifstream statFile(task.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // After the name in parentheses: the state, then fields 4 to 13, utime and stime.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::atof(field.c_str());
            if (i == 15) stime = std::atof(field.c_str());
        }
        seconds += (utime + stime) / tick;
    }
    return seconds;
}

}  // namespace qv::bench
