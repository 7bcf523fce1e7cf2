#pragma once
// Which cores a bench that holds its threads to some cores runs on, and whether anyone else
// uses them. A ratio measured on a core another process keeps busy says more of that process
// than of the code measured, so a bench picks the idlest cores it may use (each core's busy
// share read from /proc/stat over a short window) and says which it took and how busy they
// were; when none is free it says the cores are shared, how busy, and what ran there. During
// a case, CoreWatch tells what the others took of the held cores beside the bench's own work.

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::bench {

// A core is taken as free while others keep it busy less than this share of the time.
inline constexpr double kFreeCoreBusyShare = 0.05;
// How long the busy shares are read over before a choice.
inline constexpr std::chrono::milliseconds kCoreBusyWindow{200};

// Busy and total ticks of each core since boot, from /proc/stat, by core number. Busy is user,
// nice, system, irq, softirq and steal (the hypervisor running another guest where this one
// wanted to run); idle and iowait are not.
struct CoreTicks {
    unsigned long long busy = 0;
    unsigned long long total = 0;
};
inline std::map<int, CoreTicks> readCoreTicks() {
    std::map<int, CoreTicks> ticks;
    std::ifstream in("/proc/stat");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
        std::istringstream fields(line.substr(3));
        int core = -1;
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        fields >> core >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        if (core < 0) continue;
        const unsigned long long busy = user + nice + system + irq + softirq + steal;
        ticks[core] = {busy, busy + idle + iowait};
    }
    return ticks;
}

// The cores of a set, in order.
inline std::vector<int> coresOf(const cpu_set_t& set) {
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

inline cpu_set_t setOf(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores)
        if (c >= 0 && c < CPU_SETSIZE) CPU_SET(c, &set);
    return set;
}

// The cores this process may run on now; empty when the kernel does not say.
inline std::vector<int> allowedCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
    return coresOf(allowed);
}

// A core's busy share (0 to 1) over a window; -1 when /proc/stat did not say.
struct CoreBusy {
    int core = -1;
    double busy = -1;
};

inline std::vector<CoreBusy> busyShares(const std::vector<int>& cores, const std::map<int, CoreTicks>& before,
                                        const std::map<int, CoreTicks>& after) {
    std::vector<CoreBusy> shares;
    for (int c : cores) {
        CoreBusy b{c, -1};
        const auto from = before.find(c);
        const auto to = after.find(c);
        if (from != before.end() && to != after.end() && to->second.total > from->second.total)
            b.busy = static_cast<double>(to->second.busy - from->second.busy) /
                     static_cast<double>(to->second.total - from->second.total);
        shares.push_back(b);
    }
    return shares;
}

// How busy each of the cores is over the window, this thread asleep meanwhile.
inline std::vector<CoreBusy> measureCoreBusy(const std::vector<int>& cores,
                                             std::chrono::milliseconds window = kCoreBusyWindow) {
    const auto before = readCoreTicks();
    std::this_thread::sleep_for(window);
    return busyShares(cores, before, readCoreTicks());
}

// The names of the other processes that used the core most over the window (by the CPU time
// of their threads that last ran there), the busiest first, with their milliseconds; at most
// `count`. The threads move between cores, so this tells who shares it, not an exact account.
// `tookMs`: the milliseconds from the first look to the last (the window and the looking).
inline std::vector<std::pair<std::string, double>> whoRanOn(int core, std::chrono::milliseconds window,
                                                            double& tookMs, size_t count = 3) {
    // CPU ticks and last core of every thread, by "pid/tid".
    struct Task {
        std::string name;
        unsigned long long ticks = 0;
        int core = -1;
    };
    // This process's own threads are left out: it looks while its bench waits.
    const std::string self = std::to_string(::getpid());
    auto snapshot = [&self] {
        std::map<std::string, Task> tasks;
        std::error_code ec;
        for (const auto& p : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string pid = p.path().filename().string();
            if (pid.empty() || pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code taskEc;
            for (const auto& t : std::filesystem::directory_iterator(p.path() / "task", taskEc)) {
                std::ifstream in(t.path() / "stat");
                std::string stat;
                if (!std::getline(in, stat)) continue;
                const size_t open = stat.find('(');
                const size_t close = stat.rfind(')');
                if (open == std::string::npos || close == std::string::npos || close + 2 > stat.size()) continue;
                // After the name: state (field 3), ..., utime 14, stime 15, ..., processor 39.
                std::istringstream fields(stat.substr(close + 2));
                std::string field;
                Task task{stat.substr(open + 1, close - open - 1)};
                for (int i = 3; i <= 39 && fields >> field; ++i) {
                    if (i == 14 || i == 15) task.ticks += std::strtoull(field.c_str(), nullptr, 10);
                    if (i == 39) task.core = std::atoi(field.c_str());
                }
                tasks[pid + "/" + t.path().filename().string()] = task;
            }
        }
        return tasks;
    };
    const auto t0 = std::chrono::steady_clock::now();
    const auto before = snapshot();
    std::this_thread::sleep_for(window);
    const auto after = snapshot();
    tookMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double msPerTick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::map<std::string, double> byName;
    for (const auto& [id, task] : after) {
        if (task.core != core) continue;
        const auto was = before.find(id);
        const unsigned long long from = was == before.end() ? 0 : was->second.ticks;
        if (task.ticks > from) byName[task.name] += static_cast<double>(task.ticks - from) * msPerTick;
    }
    std::vector<std::pair<std::string, double>> ranked(byName.begin(), byName.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ranked.size() > count) ranked.resize(count);
    return ranked;
}

// The cores chosen and how busy each was just before.
struct CoreChoice {
    std::vector<CoreBusy> cores;
    bool allFree() const {
        return !cores.empty() &&
               std::all_of(cores.begin(), cores.end(), [](const CoreBusy& c) { return c.busy >= 0 && c.busy < kFreeCoreBusyShare; });
    }
    std::vector<int> numbers() const {
        std::vector<int> n;
        for (const CoreBusy& c : cores) n.push_back(c.core);
        return n;
    }
};

// The `count` idlest of the cores over the window (all of them when there are no more).
inline CoreChoice idlestCores(const std::vector<int>& among, size_t count,
                              std::chrono::milliseconds window = kCoreBusyWindow) {
    std::vector<CoreBusy> shares = measureCoreBusy(among, window);
    // Unknown (-1) sorts last; ties keep the higher core (the first ones take the interrupts).
    std::stable_sort(shares.begin(), shares.end(), [](const CoreBusy& a, const CoreBusy& b) {
        const double x = a.busy < 0 ? 2.0 : a.busy, y = b.busy < 0 ? 2.0 : b.busy;
        return x != y ? x < y : a.core > b.core;
    });
    if (shares.size() > count) shares.resize(count);
    std::sort(shares.begin(), shares.end(), [](const CoreBusy& a, const CoreBusy& b) { return a.core < b.core; });
    return {shares};
}

// One line on the cores a bench holds its threads to: "held to core 7 (free: 1.2% busy over
// the 200 ms before)" or "held to core 7 (shared: 41.0% busy over the 200 ms before, no core
// it may use under 5%; there ran cc1plus 60 ms, ...)". `what` names the holder ("the process").
inline void printCoreChoice(const char* what, const CoreChoice& choice,
                            std::chrono::milliseconds window = kCoreBusyWindow) {
    std::string cores;
    for (const CoreBusy& c : choice.cores) {
        char part[64];
        if (c.busy < 0) std::snprintf(part, sizeof part, "%s%d (busy share unknown)", cores.empty() ? "" : ", ", c.core);
        else std::snprintf(part, sizeof part, "%s%d (%.1f%% busy)", cores.empty() ? "" : ", ", c.core, 100 * c.busy);
        cores += part;
    }
    std::printf("%s held to core%s %s over the %lld ms before: %s\n", what, choice.cores.size() == 1 ? "" : "s",
                cores.c_str(), static_cast<long long>(window.count()),
                choice.allFree() ? "free (each under 5% busy)" : "SHARED (not every one under 5% busy)");
    if (!choice.allFree()) {
        for (const CoreBusy& c : choice.cores) {
            if (c.busy >= 0 && c.busy < kFreeCoreBusyShare) continue;
            std::string who;
            double tookMs = 0;
            for (const auto& [name, ms] : whoRanOn(c.core, window, tookMs)) {
                char part[128];
                std::snprintf(part, sizeof part, "%s%s %.0f ms", who.empty() ? "" : ", ", name.c_str(), ms);
                who += part;
            }
            std::printf("  on core %d over a further %.0f ms ran: %s\n", c.core, tookMs,
                        who.empty() ? "(no thread seen)" : who.c_str());
        }
    }
    std::fflush(stdout);
}

// Holds the process (and every thread it makes from then on) to the cores; false when the
// kernel refused.
inline bool holdTo(const std::vector<int>& cores) {
    const cpu_set_t set = setOf(cores);
    return !cores.empty() && sched_setaffinity(0, sizeof set, &set) == 0;
}

// The cores a list such as "3", "0-3" or "1,5-6" names; empty when it does not read.
inline std::vector<int> parseCoreList(const std::string& list) {
    std::vector<int> cores;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
        int first = -1, last = -1;
        char dash = 0;
        std::istringstream p(part);
        if (!(p >> first)) return {};
        if (p >> dash) {
            if (dash != '-' || !(p >> last)) return {};
        } else {
            last = first;
        }
        if (first < 0 || last < first || last >= CPU_SETSIZE) return {};
        for (int c = first; c <= last; ++c) cores.push_back(c);
    }
    std::sort(cores.begin(), cores.end());
    cores.erase(std::unique(cores.begin(), cores.end()), cores.end());
    return cores;
}

// Picks `count` cores (the list in the environment variable `listVariable` when set, else the
// idlest it may use), says which and how busy, and holds the process to them. The cores it
// was allowed before are returned in `allowed`; the choice is returned (empty when nothing
// was held).
inline CoreChoice holdToIdlestCores(const char* what, size_t count, const char* listVariable,
                                    std::vector<int>* allowed = nullptr) {
    const std::vector<int> may = allowedCores();
    if (allowed != nullptr) *allowed = may;
    CoreChoice choice;
    if (const char* list = std::getenv(listVariable); list != nullptr && *list != '\0') {
        const std::vector<int> named = parseCoreList(list);
        if (named.empty()) std::fprintf(stderr, "%s: %s=\"%s\" names no core; choosing\n", what, listVariable, list);
        else choice.cores = measureCoreBusy(named);
    }
    if (choice.cores.empty()) choice = idlestCores(may, count);
    if (!holdTo(choice.numbers())) {
        std::fprintf(stderr, "%s: could not be held to the chosen cores; runs where the kernel puts it\n", what);
        return {};
    }
    printCoreChoice(what, choice);
    return choice;
}

// What others took of some cores while a case ran: the cores' busy time less the bench's own
// CPU time on them (by default the whole process's, all of which runs there when it is held to
// them), as a share of the cores' time.
class CoreWatch {
public:
    using OwnSeconds = std::function<double()>;

    static double processCpuSeconds() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }

    explicit CoreWatch(std::vector<int> cores, OwnSeconds own = processCpuSeconds)
        : cores_(std::move(cores)), own_(std::move(own)), ticks_(readCoreTicks()), ownStart_(own_()) {}

    // Others' share of the cores' time since the start (0 to 1); -1 when unknown.
    double othersShare() const {
        const auto now = readCoreTicks();
        const double ownSeconds = own_() - ownStart_;
        const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
        double busy = 0, total = 0;
        for (int c : cores_) {
            const auto from = ticks_.find(c);
            const auto to = now.find(c);
            if (from == ticks_.end() || to == now.end()) return -1;
            busy += static_cast<double>(to->second.busy - from->second.busy) / tick;
            total += static_cast<double>(to->second.total - from->second.total) / tick;
        }
        if (total <= 0) return -1;
        return std::clamp((busy - ownSeconds) / total, 0.0, 1.0);
    }

    const std::vector<int>& cores() const { return cores_; }

private:
    std::vector<int> cores_;
    OwnSeconds own_;
    std::map<int, CoreTicks> ticks_;
    double ownStart_;
};

}  // namespace qv::bench
