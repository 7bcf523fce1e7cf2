#pragma once
// The serial outputs the display tick feeds with the latest depth, altitude and heading.

namespace qv {

class SerialOutputLink {
public:
    virtual ~SerialOutputLink() = default;
    virtual void sendDepth(double metres) = 0;
    virtual void sendDepthLine(double metres) = 0;
    virtual void sendDepthBelowTransducer(double metres) = 0;
    virtual void sendAltitudeLine(double metres) = 0;
    virtual void sendHeading(double degrees) = 0;
};

}  // namespace qv
