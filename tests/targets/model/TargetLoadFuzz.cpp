// Any bytes as a target file: load either succeeds or leaves a reset target, never reads
// past what the file holds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "targets/model/Target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/qv-target-load-fuzz-" + std::to_string(::getpid()) + ".tgt";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    qv::glimmark::target t;
    t.setPath(path);
    if (t.load() != 0 && (t.mainPing() || t.heldPingCount() != 0)) __builtin_trap();
    ::unlink(path.c_str());
    return 0;
}
