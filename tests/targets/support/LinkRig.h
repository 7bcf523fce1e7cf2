#pragma once
// Glimmark's receiving side without its window: a settings file in a temporary folder, the
// dialog queue, the two receive links and the dispatch, with a host that keeps what it is
// handed. pump() plays the window's timer.

#include <memory>
#include <string>

#include "targets/link/DialogQueue.h"
#include "targets/link/TargetDispatch.h"
#include "targets/link/TopsideReceive.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/targets/support/TargetTestHelpers.h"

namespace qv::test {

class LinkRig {
public:
    // iniText is written to target.ini before anything reads it; "@" stands for the folder.
    explicit LinkRig(const std::string& iniText) {
        std::string text = iniText;
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at))
            text.replace(at, 1, tmp.path().string());
        ini = tmp.write("target.ini", text);
        settings.load(ini);
        queue = glimmark::DialogQueue::create();
        dispatch = std::make_unique<glimmark::TargetDispatch>(settings, ini, host, [] { return glimmark::SerialValues{}; });
        receive = std::make_unique<glimmark::TopsideReceive>(ini, *queue);
    }
    ~LinkRig() {
        receive->stopTopsideReceive();
        receive->join(10'000);
    }
    void pump() { dispatch->step(queue->queue()); }
    // Pumps until cond holds.
    bool pumpUntil(const std::function<bool()>& cond, int64_t timeoutMs = 10'000) {
        return waitUntil([&] {
            pump();
            return cond();
        }, timeoutMs);
    }

    TempDir tmp;
    std::string ini;
    glimmark::MainSettings settings;
    RecordingHost host;
    std::unique_ptr<glimmark::DialogQueue> queue;
    std::unique_ptr<glimmark::TargetDispatch> dispatch;
    std::unique_ptr<glimmark::TopsideReceive> receive;
};

inline std::string portIni(uint16_t port, const std::string& more = "") {
    return "[MAIN]\nPort=" + std::to_string(port) + "\ncandidatePath=@/cand\ntargetPath=@/tgt\n" + more;
}

}  // namespace qv::test
