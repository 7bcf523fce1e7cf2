#pragma once
// The recorder with the SEG-Y writer on a sub-bottom model (type 5) and a player beside it,
// both on manual buses, recording into and playing from a temporary folder; and segyio, the
// independent reader, run on a written file.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "recording/segy/SegyTraceWriter.h"
#include "tests/recording/SamplePing.h"
#include "tests/recording/playback/PlaybackFixture.h"
#include "tests/recording/segy/SegyWalker.h"

namespace qv::test {

// What segyio makes of a file (segyio_dump.py): null when it could not read it.
inline nlohmann::json segyio(const std::string& path, bool littleEndian = false) {
    const std::string command = std::string("/usr/bin/python3 ") + SEGYIO_DUMP + " '" + path + "' " +
                                (littleEndian ? "little" : "big") + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return nullptr;
    std::string text;
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    const int status = ::pclose(pipe);
    if (status != 0) {
        ADD_FAILURE() << "segyio: " << text.substr(0, 2000);
        return nullptr;
    }
    return nlohmann::json::parse(text, nullptr, false);
}

class SegyTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        useSystem(5, 0);
        startBus();
        recorder->addWriter(&writer);
    }
    void recordSegy(const std::string& name, const std::function<void(StorageControl&)>& more = {}) {
        record(name, [&](StorageControl& c) {
            c.kindActive[KindSegy] = 1;
            c.segyRevision = 1;
            c.segyFormat = 1;
            c.segyTextFormat = 0;
            c.segyEndian = 0;
            c.segyFileFormat = 0;
            c.segyChange = 0;
            if (more) more(c);
        });
        idle();
    }
    // A sub-bottom ping on the displayBus, as display processing passes it on.
    void trace(SonarMessagePtr m) { post(std::move(m)); }

    SegyTraceWriter writer;
};

}  // namespace qv::test
