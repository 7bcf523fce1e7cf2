#pragma once
// Small helpers of Glimmark's tests: targets built from the scripted messages of the
// TargetData stand-in, and a dispatch host that keeps what it is handed.

#include <memory>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "targets/link/TargetDispatch.h"
#include "targets/model/Target.h"
#include "tests/support/TargetDataStandin.h"

namespace qv::test {

// A target filled through addPing from the scripted messages, in the state and ping count
// the dispatch would give it at the end message.
inline std::unique_ptr<glimmark::target> capturedTarget(const ScriptedTarget& script, uint32_t state = 3) {
    auto t = std::make_unique<glimmark::target>();
    auto messages = buildScriptedTarget(script);
    glimmark::MainSettings settings;
    struct Host : glimmark::TargetDispatchHost {
        std::unique_ptr<glimmark::target> got;
        void targetStarted(const glimmark::target&) override {}
        void targetArrived(std::unique_ptr<glimmark::target> a, bool) override { got = std::move(a); }
        void targetOpened(std::unique_ptr<glimmark::target>) override {}
    } host;
    // The start message fills the record exactly as the dispatch does.
    glimmark::TargetDispatch dispatch(settings, "", host, nullptr);
    dispatch.handle(*messages.front());
    if (!dispatch.incomingTarget()) return nullptr;
    t->record = dispatch.incomingTarget()->record;
    for (size_t k = 1; k < messages.size(); ++k) {
        if (messages[k]->header.type == SonarDataMessage) t->addPing(static_cast<int>(k - 1), *messages[k]);
    }
    t->record.state = state;
    t->record.pingCount = static_cast<int32_t>(std::min<uint32_t>(script.pings, 1000));
    return t;
}

struct RecordingHost : glimmark::TargetDispatchHost {
    int starts = 0;
    std::vector<std::unique_ptr<glimmark::target>> arrived;
    std::vector<bool> stored;
    std::vector<std::unique_ptr<glimmark::target>> opened;
    void targetStarted(const glimmark::target&) override { ++starts; }
    void targetArrived(std::unique_ptr<glimmark::target> a, bool s) override {
        arrived.push_back(std::move(a));
        stored.push_back(s);
    }
    void targetOpened(std::unique_ptr<glimmark::target> o) override { opened.push_back(std::move(o)); }
};

}  // namespace qv::test
