#pragma once
// What the serial port and navigation dialogs reach, by reference: the navigation input, the
// general settings, the sonar's system information, the remote COM bridges and the serial
// navigation output (through the two small interfaces below, which the program fills with
// its RemoteSerial and SerialOutput), the reopen requests of the sensor readers and the
// present COM ports.

#include <cstdint>
#include <functional>

#include "dialogs/serial/PortLists.h"

namespace qv {

class GeneralSettings;
class NavigationInput;
class SystemInfoStore;

// The six remote COM bridges (bridge 0..5).
class BridgePorts {
public:
    virtual ~BridgePorts() = default;
    virtual int getPort(int bridge) const = 0;
    virtual int getBaud(int bridge) const = 0;
    virtual int getLogicalPort(int bridge) const = 0;
    virtual void setPort(int bridge, int value) = 0;
    virtual void setBaud(int bridge, int value) = 0;
    virtual void setLogicalPort(int bridge, int value) = 0;
    // The bridge opens its port again.
    virtual void requestReopen(int bridge) = 0;
};

template <class Remote>
class BridgePortsOf final : public BridgePorts {
public:
    explicit BridgePortsOf(Remote& remote) : remote_(remote) {}
    int getPort(int bridge) const override { return remote_.getPort(bridge); }
    int getBaud(int bridge) const override { return remote_.getBaud(bridge); }
    int getLogicalPort(int bridge) const override { return remote_.getLogicalPort(bridge); }
    void setPort(int bridge, int value) override { remote_.setPort(bridge, value); }
    void setBaud(int bridge, int value) override { remote_.setBaud(bridge, value); }
    void setLogicalPort(int bridge, int value) override { remote_.setLogicalPort(bridge, value); }
    void requestReopen(int bridge) override { remote_.requestReopen(bridge); }

private:
    Remote& remote_;
};

// The serial navigation output's one port.
class NavOutputPort {
public:
    virtual ~NavOutputPort() = default;
    virtual int getPort() const = 0;
    virtual int getBaud() const = 0;
    virtual void setPort(int value) = 0;
    virtual void setBaud(int value) = 0;
    // The writer opens the port again.
    virtual void requestReopen() = 0;
};

template <class Output>
class NavOutputPortOf final : public NavOutputPort {
public:
    explicit NavOutputPortOf(Output& output) : output_(output) {}
    int getPort() const override { return output_.getPort(0); }
    int getBaud() const override { return output_.getBaud(0); }
    void setPort(int value) override { output_.setPort(value); }
    void setBaud(int value) override { output_.setBaud(value); }
    void requestReopen() override { output_.requestReopen(); }

private:
    Output& output_;
};

// The sensor readers that own a port of the general settings: each reopens it on request.
struct SensorReopens {
    std::function<void()> cableCounter;
    std::function<void()> kp;
    std::function<void()> usbl;
    std::function<void()> halvern;  // the modem console monitor
};

struct SerialDialogServices {
    NavigationInput& navigation;
    GeneralSettings& general;
    SystemInfoStore& systemInfo;
    BridgePorts& bridges;
    SensorReopens reopens;
    PresentPorts presentPorts;
};

}  // namespace qv
