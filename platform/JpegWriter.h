#pragma once
// The JPEG library in three calls, as the programs use it: initialise, write one whole
// image to a file, free. Over libjpeg-turbo; errors come back as false with a text, never
// as an exit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qv::platform {

struct JpegSource {
    const uint8_t* pixels = nullptr;  // rows top to bottom
    int width = 0;
    int height = 0;
    int components = 3;               // 3: R, G, B per pixel; 1: grey
    size_t rowStride = 0;             // bytes from one row to the next; 0: width x components
};

struct JpegOptions {
    int quality = 75;                 // 1..100
    bool chromaSubsampling = true;    // false: every colour sample kept (4:4:4)
};

class JpegWriter {
public:
    // Initialises the library's compressor; ok() tells whether that worked.
    JpegWriter();
    // Frees it.
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    bool ok() const { return state_ != nullptr; }
    // Writes the whole image to path, replacing a regular file there only once the image is
    // whole (never a FIFO or device: refused without waiting). False, with error() set, when
    // the source is unusable, the file cannot be written or the library fails.
    bool writeImage(const JpegSource& source, const JpegOptions& options, const std::string& path);
    const std::string& error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string error_;
};

}  // namespace qv::platform
