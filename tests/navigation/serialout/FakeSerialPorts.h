#pragma once
// COM ports that exist only in the test: the test puts bytes (and breaks) on a port's line as
// the device would send them and reads what the code under test wrote and how many breaks it
// made. A pseudo-terminal carries no break, hence these. Thread-safe: the code under test may
// run its own threads. Header only.

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/serial/SerialPortIO.h"

namespace qv::test {

class FakeSerialLine {
public:
    // What the device sends; one chunk comes out per read, with the break flag when set.
    void arrive(const std::string& bytes, bool brk = false) {
        std::lock_guard lock(mutex_);
        chunks_.push_back({bytes, brk});
        changed_.notify_all();
    }
    std::string written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    int breaks() const {
        std::lock_guard lock(mutex_);
        return breaks_;
    }
    int opens() const {
        std::lock_guard lock(mutex_);
        return opens_;
    }
    std::string settings() const {
        std::lock_guard lock(mutex_);
        return settings_;
    }

private:
    friend class FakeSerialPort;
    friend class FakeSerialPorts;
    struct Chunk {
        std::string bytes;
        bool brk;
    };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> chunks_;
    std::string written_;
    std::string settings_;
    int breaks_ = 0;
    int opens_ = 0;
};

class FakeSerialPort final : public SerialPortIO {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeSerialLine> line) : line_(std::move(line)) {}
    int read(void* buffer, int count, int* breakFlag) override {
        if (breakFlag) *breakFlag = 0;
        std::unique_lock lock(line_->mutex_);
        line_->changed_.wait_for(lock, std::chrono::milliseconds(timeouts_.totalMs),
                                 [&] { return !line_->chunks_.empty(); });
        if (line_->chunks_.empty()) return 0;
        FakeSerialLine::Chunk chunk = line_->chunks_.front();
        line_->chunks_.pop_front();
        const int n = std::min<int>(count, static_cast<int>(chunk.bytes.size()));
        std::memcpy(buffer, chunk.bytes.data(), static_cast<size_t>(n));
        if (breakFlag && chunk.brk) *breakFlag = 1;
        return n;
    }
    int write(const void* data, int count) override {
        std::lock_guard lock(line_->mutex_);
        line_->written_.append(static_cast<const char*>(data), static_cast<size_t>(count));
        return count;
    }
    int sendBreak() override {
        std::lock_guard lock(line_->mutex_);
        ++line_->breaks_;
        return 1;
    }
    void setReadTimeouts(SerialReadTimeouts timeouts) override { timeouts_ = timeouts; }
    void setModemLines(bool, bool) override {}
    void purge() override {}
    void purgeOutput() override {}

private:
    std::shared_ptr<FakeSerialLine> line_;
    SerialReadTimeouts timeouts_;
};

class FakeSerialPorts final : public SerialPortOpener {
public:
    // Makes COM comPort exist.
    FakeSerialLine& add(int comPort) {
        std::lock_guard lock(mutex_);
        auto& line = lines_[comPort];
        if (!line) line = std::make_shared<FakeSerialLine>();
        return *line;
    }
    std::unique_ptr<SerialPortIO> open(int comPort, const char* settings) override {
        std::shared_ptr<FakeSerialLine> line;
        {
            std::lock_guard lock(mutex_);
            auto found = lines_.find(comPort);
            if (found == lines_.end()) return nullptr;
            line = found->second;
        }
        {
            std::lock_guard lock(line->mutex_);
            ++line->opens_;
            line->settings_ = settings ? settings : "";
        }
        return std::make_unique<FakeSerialPort>(line);
    }

private:
    std::mutex mutex_;
    std::map<int, std::shared_ptr<FakeSerialLine>> lines_;
};

}  // namespace qv::test
