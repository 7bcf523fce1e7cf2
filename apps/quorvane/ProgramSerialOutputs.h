#pragma once
// The display tick's serial outputs are the program's serial output: the five senders, as the
// displays window calls them while their "General" flags are set.

#include "display/window/SerialOutputLink.h"
#include "navigation/serialout/SerialOutput.h"

namespace qv {

class ProgramSerialOutputs final : public SerialOutputLink {
public:
    explicit ProgramSerialOutputs(SerialOutput& output) : output_(output) {}
    void sendDepth(double metres) override { output_.sendDepth(metres); }
    void sendDepthLine(double metres) override { output_.sendDepthLine(metres); }
    void sendDepthBelowTransducer(double metres) override { output_.sendDepthBelowTransducer(metres); }
    void sendAltitudeLine(double metres) override { output_.sendAltitudeLine(metres); }
    void sendHeading(double degrees) override { output_.sendHeading(degrees); }

private:
    SerialOutput& output_;
};

}  // namespace qv
