#pragma once
// A subsystem as configuration management drives it: its settings are loaded and saved, and it
// is started and stopped, each in the fixed order of SubsystemTable. Each operation does
// nothing unless the subsystem takes part in it.

namespace qv::config {

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void loadSettings() {}
    virtual void saveSettings() {}
    virtual void start() {}
    virtual void stop() {}
};

}  // namespace qv::config
