#pragma once
// Where the playback reader takes its bytes from: a recorded file (PlaybackFile) or, for
// tests and the fuzz target, a block of memory. Every byte is untrusted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;
    // Reads up to into.size() bytes and returns how many arrived; fewer only at the end of
    // the data or after a read error, and from then on every read returns 0.
    virtual size_t read(std::span<uint8_t> into) = 0;
    // The next bytes where the source holds them, up to `most` of them, without a copy (a
    // reader that converts them on the way writes each byte once); empty at the end of the
    // data. They count as read, and stay valid until the next call on the source.
    virtual std::span<const uint8_t> borrow(size_t most) = 0;
};

// A file opened for reading only, read through a buffer of its own.
class PlaybackFile final : public PlaybackSource {
public:
    // Several pings a call (a sub-bottom trace of 16,384 samples is 66 KB), so the fixed cost
    // of a read call is spread over them, while the buffer stays in the processor's cache
    // for the conversion that follows.
    static constexpr size_t kBufferSize = 256 * 1024;

    PlaybackFile() = default;
    ~PlaybackFile() override { close(); }
    PlaybackFile(const PlaybackFile&) = delete;
    PlaybackFile& operator=(const PlaybackFile&) = delete;

    // An existing file only; false (and errno) when it cannot be opened or is no regular file.
    bool open(const std::string& nativePath);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Size when opened, in bytes.
    int64_t size() const { return size_; }

    size_t read(std::span<uint8_t> into) override;
    std::span<const uint8_t> borrow(size_t most) override;

private:
    // Whether the buffer holds bytes not yet read, reading the file on when it is empty.
    bool fill();

    int fd_ = -1;
    int64_t size_ = 0;
    bool ended_ = false;
    std::vector<uint8_t> buffer_;
    size_t head_ = 0;
    size_t tail_ = 0;
};

// A view of bytes held by the caller, who keeps them alive while it is read.
class MemoryPlaybackSource final : public PlaybackSource {
public:
    explicit MemoryPlaybackSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t read(std::span<uint8_t> into) override;
    std::span<const uint8_t> borrow(size_t most) override;

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

}  // namespace qv
