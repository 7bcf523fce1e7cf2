/*
 * Feeds NMEA sentences into the master end of a pseudo-terminal. start() opens the terminal and
 * link through open(), then its thread calls step() between short sleeps; step() works out which
 * fixes or replay groups have come due and hands their sentences to writeSentence(). The schedule
 * fields have no lock, so step() belongs to one thread: the loop's, or a test's that called open()
 * alone. The destructor joins the thread before it closes the descriptors that thread writes to.
 */
#include "standins/gnss/GnssStandin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/NamedThread.h"
#include "standins/gnss/NmeaSentences.h"

namespace qv::standin {

namespace {
constexpr int64_t kLoopWaitMs = 5;
}  // namespace

// track_ reads options_, not the parameter, which has been moved from by then; this needs options_
// declared before track_. The clamp keeps step()'s division away from zero and its period between
// 100 and 1000 ms.
GnssStandin::GnssStandin(GnssStandinOptions options) : options_(std::move(options)), track_(options_.track) {
    options_.fixesPerSecond = std::clamp(options_.fixesPerSecond, 1, 10);
}

GnssStandin::~GnssStandin() {
    stop();
    close();
}

bool GnssStandin::open(std::string* error) {
    if (master_ >= 0) return true;
    auto fail = [&](const std::string& what) {
        // The message is made before close(), which may change errno.
        if (error) *error = what + ": " + std::strerror(errno);
        close();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return fail("no pseudo-terminal");
    char name[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        return fail("pseudo-terminal not usable");
    }
    terminalPath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return fail("cannot open " + terminalPath_);
    // Raw: what is written arrives as it is (no echo, no line-end translation).
    termios t{};
    if (::tcgetattr(slave_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!options_.linkPath.empty()) {
        struct stat st{};
        if (::lstat(options_.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                // lstat succeeded and left no error of its own, so fail() is given one to print.
                errno = EEXIST;
                return fail("not replacing " + options_.linkPath);
            }
            ::unlink(options_.linkPath.c_str());
        }
        if (::symlink(terminalPath_.c_str(), options_.linkPath.c_str()) != 0) return fail("cannot link " + options_.linkPath);
        linked_ = true;
    }
    return true;
}

bool GnssStandin::start(std::string* error) {
    if (running_.load()) return true;
    if (!open(error)) return false;
    // Set before the thread starts, or loop() could find it false and return at once.
    running_.store(true);
    thread_ = platform::startNamedThread("GNSS_STANDIN", [this] { loop(); });
    return true;
}

void GnssStandin::stop() {
    std::lock_guard lock(stopMutex_);
    if (!running_.exchange(false)) return;
    thread_.join();
}

void GnssStandin::close() {
    if (linked_) ::unlink(options_.linkPath.c_str());
    linked_ = false;
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

void GnssStandin::loop() {
    while (running_.load()) {
        step(platform::clock().monotonicMs(), platform::clock().wallUnixMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(kLoopWaitMs));
    }
}

void GnssStandin::writeSentence(const std::string& sentence) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t n = ::write(master_, sentence.data(), sentence.size());
        if (n == static_cast<ssize_t>(sentence.size())) {
            written_.fetch_add(1);
            return;
        }
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
        // Nobody reads: what waits is stale; throw it away and write the fresh sentence.
        ::tcflush(slave_, TCIFLUSH);
        dropped_.fetch_add(1);
    }
}

int GnssStandin::step(int64_t nowMs, int64_t unixMs) {
    if (master_ < 0) return 0;
    const int64_t period = 1000 / options_.fixesPerSecond;
    if (!started_) {
        // At 5 fixes a second and unixMs 1350 the period is 200, 1350 % 200 is 150, and the first
        // fix is due 50 ms on, at 1400. The outer % gives 0 instead of a whole period when the
        // time already falls on one.
        started_ = true;
        // Fixes fall on whole periods of the time of day, as a receiver's do.
        nextMs_ = options_.replay ? nowMs : nowMs + (period - unixMs % period) % period;
    }
    int sentences = 0;
    // A stand-in far behind (a stalled test) does not send what it missed.
    if (nowMs - nextMs_ > 2000) nextMs_ = nowMs;
    while (nextMs_ <= nowMs) {
        if (options_.replay) {
            const auto& groups = options_.replay->groups();
            // Needs a group to exist; NmeaReplay::load() refuses a log without one.
            const NmeaReplay::Group& g = groups[nextGroup_];
            for (const std::string& s : g.sentences) writeSentence(s);
            sentences += static_cast<int>(g.sentences.size());
            nextGroup_ = (nextGroup_ + 1) % groups.size();
            // The wait is the next group's. It is at least 1 ms, because a log of one group has
            // afterMs 0 and this while loop would not end.
            nextMs_ += std::max<int64_t>(groups[nextGroup_].afterMs, 1);
        } else {
            // The fix carries the time it was due: with nowMs 5030 and nextMs_ 5000 it is stamped
            // 30 ms before unixMs.
            const int64_t fixMs = unixMs - (nowMs - nextMs_);
            const TowfishState at = track_.at(fixMs);
            const int64_t second = fixMs / 1000;
            const bool withDate = second != lastDateSecond_;
            lastDateSecond_ = second;
            for (const std::string& s : fixSentences(at, withDate)) writeSentence(s);
            // Must agree with the number of sentences fixSentences() returns.
            sentences += withDate ? 5 : 4;
            fixes_.fetch_add(1);
            nextMs_ += period;
        }
    }
    return sentences;
}

}  // namespace qv::standin
