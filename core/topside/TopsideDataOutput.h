#pragma once
// The thread of one send-only connection: a link's data connection, the SituationData or the
// NMEAData output. It listens for a peer, answers its keep-alives with their counter and
// writes what its queue holds (whole messages, or bare sentence texts on the NMEA output).
// A thread loop around step().

#include <cstdint>
#include <string>

#include "common/messages/MessageQueue.h"
#include "common/net/ConnectionSettings.h"
#include "common/net/ESocket.h"
#include "common/net/FramedMessageReader.h"
#include "core/topside/TopsideLinks.h"

namespace qv::topside {

struct DataOutputConfig {
    net::ConnectionSettings connection;
    int64_t queueWaitMs = 100;
    int64_t failurePauseMs = 100;
    int exitCode = -1607;  // when the buffers cannot be had
    // How the operator is told that the port cannot be listened on: "<who> cannot listen on
    // <what> <port>: <reason>".
    std::string who = "quorvane: topside output";
    std::string what = "port";
};

class TopsideDataOutput {
public:
    static constexpr int kReceiveBufferSize = 2048;
    static constexpr int kWriteTimeoutMs = 20000;
    static constexpr int32_t kDrainRate = 500000;
    static constexpr int64_t kEndPauseMs = 50;

    // Exactly one of messages and texts is given.
    TopsideDataOutput(TopsideLinks& links, TopsideState& state, MessageQueue* messages, TextQueue* texts,
                      DataOutputConfig config);
    TopsideDataOutput(const TopsideDataOutput&) = delete;
    TopsideDataOutput& operator=(const TopsideDataOutput&) = delete;

    void run();
    void begin();
    void step();
    void finish();

private:
    void answerKeepAlive(int length);
    void sendQueued();
    // Writes one entry; the written length, or -1.
    bool writeHead(int& length);
    void dropConnection(bool countDrop);

    TopsideLinks& links_;
    TopsideState& state_;
    MessageQueue* const messages_;
    TextQueue* const texts_;
    const DataOutputConfig config_;
    net::ESocket socket_;
    net::FramedMessageReader reader_{kReceiveBufferSize};
    SonarMessagePtr keepAlive_;
};

}  // namespace qv::topside
