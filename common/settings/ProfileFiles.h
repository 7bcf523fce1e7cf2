#pragma once
// Which files a program's settings go to.
//
// The application profile is the file a ProfileSection of this profile uses when it names no
// file of its own; configuration management points it at the current settings file. Left
// empty it means "the registry": one INI file per program in the user's configuration folder.
//
// Beside it the program keeps the name of the current settings file, which the survey/team
// store switches with setProfileFileName.
//
// Each program owns one Profile (two programs in one process keep theirs apart). All names are
// Windows text as the system writes it; resolve turns one into the native path at the
// file-system boundary. Safe from any thread.

#include <mutex>
#include <string>
#include <string_view>

namespace qv::settings {

class Profile {
public:
    // registryName names the program's registry file ("Quorvane", "Sondrel", ...).
    explicit Profile(std::string registryName = "Quorvane");
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    std::string applicationProfile() const;
    void setApplicationProfile(std::string_view windowsText);

    // Registry: <configFolder>/<registryName>.ini. The folder is $QUORVANE_CONFIG_DIR, else
    // $XDG_CONFIG_HOME/quorvane, else $HOME/.config/quorvane, unless set here (empty restores
    // the default).
    std::string configFolder() const;
    void setConfigFolder(std::string folder);
    std::string registryName() const;
    void setRegistryName(std::string programName);
    std::string registryFile() const;

    // The current settings file name, initially "./Defaults.ini", at most 199 characters.
    std::string getProfileFileName() const;
    // Replaces the name (cut to 199 characters) and applies it, only when it differs from the
    // current one (exact comparison).
    void setProfileFileName(std::string_view name);
    // The application profile becomes the current settings file name.
    void applyProfileFile();

    // Native path for a profile name: empty means the registry file, anything else as
    // resolveProfileFile.
    std::string resolve(std::string_view windowsText) const;

private:
    mutable std::mutex mutex_;
    std::string applicationProfile_;
    std::string profileFileName_ = "./Defaults.ini";
    std::string configFolder_;
    std::string registryName_;
};

// Native path of a named settings file (not the registry): a bare file name lies in the
// Windows folder ("C:\Windows\<name>"), as profile files do; anything else goes through
// platform::toNativePath.
std::string resolveProfileFile(std::string_view windowsText);

}  // namespace qv::settings
