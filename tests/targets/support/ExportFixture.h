#pragma once
// A target and a main-view picture for the export tests, and the independent readers: the
// JPEG tools and the TIFF tools of the system, run as programs.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "targets/export/TargetImageRef.h"
#include "targets/settings/MainSettings.h"
#include "tests/support/TempDir.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::test {

// The output of a shell command and its exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    const int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

struct Ppm {
    int width = 0, height = 0, maxValue = 0;
    std::vector<uint8_t> pixels;  // RGB
    const uint8_t* at(int x, int y) const { return pixels.data() + 3 * (static_cast<size_t>(y) * width + x); }
};

// Reads a binary PPM (P6) as djpeg writes it.
inline Ppm readPpm(const std::string& bytes) {
    Ppm p;
    std::istringstream in(bytes);
    std::string magic;
    in >> magic >> p.width >> p.height >> p.maxValue;
    in.get();
    if (magic != "P6") return {};
    p.pixels.resize(static_cast<size_t>(p.width) * p.height * 3);
    in.read(reinterpret_cast<char*>(p.pixels.data()), static_cast<std::streamsize>(p.pixels.size()));
    return p;
}

class ExportFixture {
public:
    ExportFixture(int width = 600, int height = 400, int markColumn = 120) {
        target = capturedTarget(ScriptedTarget{});
        target->record.targetNumber = 5;
        image.resize(static_cast<size_t>(width + 1) * (height + 1) * 3);
        // Every pixel a palette colour: entry (x + y) % 256 of the scripted palette.
        const auto palette = ScriptedTarget::palette();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t c = palette[static_cast<size_t>((x + y) % 256)];
                uint8_t* p = image.data() + 3 * (static_cast<size_t>(y) * width + x);
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
            }
        }
        ref.targetImage = &image;
        ref.width = width;
        ref.height = height;
        ref.markColumn = markColumn;
        ref.viewPixelSize = 0.25;
        settings.targetPath = tmp.path().string();
        settings.nalvoImageFilename = tmp.file("target.tiff");
        settings.nalvoTargetLogName = tmp.file("target.data");
    }

    TempDir tmp;
    std::unique_ptr<glimmark::target> target;
    std::vector<uint8_t> image;
    glimmark::TargetImageRef ref;
    glimmark::MainSettings settings;
};

}  // namespace qv::test
