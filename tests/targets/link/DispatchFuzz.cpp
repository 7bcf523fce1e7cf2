// Any bytes as what the links receive: framed by the resynchronising reader and dispatched.
// Nothing may read past a body, and no target is stored from bytes alone beyond what the
// messages say.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/net/FramedMessageReader.h"
#include "targets/link/TargetDispatch.h"

namespace {

struct Host : qv::glimmark::TargetDispatchHost {
    void targetStarted(const qv::glimmark::target&) override {}
    void targetArrived(std::unique_ptr<qv::glimmark::target>, bool) override {}
    void targetOpened(std::unique_ptr<qv::glimmark::target>) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        std::string f = "/tmp/qv-dispatch-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(f);
        return f;
    }();
    qv::glimmark::MainSettings settings;
    settings.candidatePath = folder;
    settings.targetPath = folder;
    Host host;
    qv::glimmark::TargetDispatch dispatch(settings, folder + "/target.ini", host, nullptr);
    qv::net::FramedMessageReader reader(1 << 16);
    reader.append({data, size});
    for (int n = reader.next(); n != 0; n = reader.next()) {
        if (n < 0) continue;
        qv::SonarMessageHeader header;
        std::memcpy(&header, reader.message(), sizeof header);
        qv::SonarMessagePtr m = qv::makeMessage(header, {reader.message() + qv::kMessageHeaderSize,
                                                         static_cast<size_t>(n) - qv::kMessageHeaderSize});
        if (m) dispatch.handle(*m);
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove(e.path(), ec);
    return 0;
}
