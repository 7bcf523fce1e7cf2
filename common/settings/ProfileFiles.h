#pragma once
// Which files the settings go to.
//
// The application profile is the file a ProfileSection uses when it names no file of its
// own; configuration management points it at the current settings file. Left empty it means
// "the registry": one INI file per program in the user's configuration folder.
//
// Beside it the program keeps the name of the current settings file, which the survey/team
// store switches with setProfileFileName.
//
// All names are Windows text as the system writes it; resolveProfilePath turns one into the
// native path at the file-system boundary.

#include <string>
#include <string_view>

namespace qv::settings {

std::string applicationProfile();
void setApplicationProfile(std::string_view windowsText);

// Registry: <configFolder>/<registryName>.ini. The folder is $QUORVANE_CONFIG_DIR, else
// $XDG_CONFIG_HOME/quorvane, else $HOME/.config/quorvane, unless set here (empty restores
// the default).
std::string configFolder();
void setConfigFolder(std::string folder);
std::string registryName();
void setRegistryName(std::string programName);  // default "Quorvane"
std::string registryFile();

// The current settings file name, initially "./Defaults.ini", at most 199 characters.
std::string getProfileFileName();
// Replaces the name (cut to 199 characters) and applies it, only when it differs from the
// current one (exact comparison).
void setProfileFileName(std::string_view name);
// The application profile becomes the current settings file name.
void applyProfileFile();

// Native path for a profile name: empty means the registry file; a bare file name lies in
// the Windows folder ("C:\Windows\<name>"), as profile files do; anything else goes through
// platform::toNativePath.
std::string resolveProfilePath(std::string_view windowsText);

}  // namespace qv::settings
