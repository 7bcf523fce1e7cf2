#pragma once
// Loading and saving configurations (INI files holding every subsystem's sections and the
// window layout), the fixed-order load/save/start/stop of every subsystem, the scratch profile
// used at shutdown, the AUV option file and the window layout read at start-up.
//
// User-interface thread only. Loading or saving points the application profile at the
// configuration's file for the duration of the operation and then restores the previous name;
// worker threads reading settings meanwhile read from that file.

#include <cstdint>
#include <string>

#include "core/app/COkarn2App.h"
#include "core/config/SubsystemTable.h"
#include "core/config/WindowLayout.h"

namespace qv::config {

class AuvTargets;
class ConfigurationFrontEnd;

// The configuration in force.
struct CurrentConfigurationFile {
    std::string path;
    int32_t startCount = 0;  // one per startAllSubsystems
    int32_t reserved[2] = {0, 0};
};

class ConfigurationManager {
public:
    static constexpr const char* kScratchProfile = ".\\temp.ini";
    static constexpr const char* kAuvOptionFile = ".\\auvConfig.ini";

    ConfigurationManager(COkarn2App& app, SubsystemTable& table);

    // Plugged by the program wiring; without a front end the chooser counts as cancelled and
    // no window is touched. Without AUV targets the AUV options touch only the application.
    void setFrontEnd(ConfigurationFrontEnd* frontEnd) { frontEnd_ = frontEnd; }
    void setAuvTargets(AuvTargets* targets) { auvTargets_ = targets; }
    // Where the scratch profile and the AUV option file are (tests use their own folder).
    void setScratchProfile(std::string windowsPath) { scratchProfile_ = std::move(windowsPath); }
    void setAuvOptionFile(std::string windowsPath) { auvOptionFile_ = std::move(windowsPath); }

    CurrentConfigurationFile& currentConfigurationFile() { return current_; }
    settings::Profile& profile() { return app_.profile(); }

    // The file dialog: open for loading, else for saving. True with the chosen path in
    // currentConfigurationFile().path; false (nothing changed) when cancelled.
    bool chooseConfigurationFile(bool open);
    // Chooses and loads; a cancelled chooser loads the defaults file when asked to (start-up).
    void loadConfigurationDialog(bool loadDefaultsWhenCancelled);
    // Saves to the last-used file.
    void saveConfiguration();
    // Chooses a file and saves to it.
    void saveConfigurationAs();
    void loadConfigurationFile(const std::string& path);
    void saveConfigurationFile(const std::string& path);
    // Points the application profile at the scratch file, so whatever the subsystems write
    // while stopping lands there and not in a configuration file (the shutdown calls it after
    // the buses and the socket manager stopped, before stopAllSubsystems).
    void useTempProfile();

    void loadAllSettings();
    void saveAllSettings();
    void startAllSubsystems();
    void stopAllSubsystems();

    // AUV types: start-up options (before the last-used file is looked at), and the options
    // applied after each loaded configuration.
    void readAuvStartupOptions();
    void applyAuvConfiguration();

    // Reads the window layout from the configuration in force (once, at start-up).
    WindowLayout restoreWindowLayout();
    LayoutInputs layoutInputs() const;

private:
    StepContext context() const;

    COkarn2App& app_;
    SubsystemTable& table_;
    ConfigurationFrontEnd* frontEnd_ = nullptr;
    AuvTargets* auvTargets_ = nullptr;
    std::string scratchProfile_ = kScratchProfile;
    std::string auvOptionFile_ = kAuvOptionFile;
    CurrentConfigurationFile current_;
};

}  // namespace qv::config
