#pragma once
// A subsystem as configuration management drives it: its settings are loaded and saved, and it
// is started and stopped, each in the fixed order of SubsystemTable. Each operation does
// nothing unless the subsystem takes part in it.
//
// followLoadedSettings runs after every load step of a configuration load (at start-up and on
// "Load Configuration"): an owner of a port whose loaded settings differ from what it has open
// takes them as at a start; one whose settings did not change leaves its port alone.

namespace qv::config {

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void loadSettings() {}
    virtual void saveSettings() {}
    virtual void followLoadedSettings() {}
    virtual void start() {}
    virtual void stop() {}
};

}  // namespace qv::config
