#pragma once
// The two files start-up reads before anything else: the start-up INI file, which names the
// base folder, and "systemType.ncf" in that folder, which names the sonar model.

#include <string>
#include <string_view>

namespace qv::settings {
class Profile;
}

namespace qv::startup {

inline constexpr std::string_view kStartupProfile = ".\\PelworthQuorvane.ini";
inline constexpr std::string_view kFallbackProfile = "C:\\Windows\\PelworthQuorvane.ini";
inline constexpr std::string_view kStartupSection = "PelworthQuorvane";
inline constexpr std::string_view kBaseFolderKey = "BaseFolder";
inline constexpr std::string_view kSystemTypeFile = "systemType.ncf";
// A number that lies outside the system-type table.
inline constexpr int kOutOfTableType = 76;

// Points the profile's application profile at the start-up INI file (startupFile, normally
// kStartupProfile) and reads "BaseFolder" (default "."). An empty value sends the profile to
// the fallback file and reads the key again there; the result may be empty. Windows text, as
// written in the file.
std::string readBaseFolder(settings::Profile& profile, std::string_view startupFile = kStartupProfile);

// "<base>\systemType.ncf", or "systemType.ncf" without a base folder (Windows text).
std::string systemTypeFilePath(std::string_view baseFolder);

// The type a file's text names: the first whitespace-separated decimal number; 0 when there
// is none; kOutOfTableType for any number outside 0..75 (negative ones included).
int parseSystemTypeText(std::string_view text);

// The type from the file in the base folder; 0 when it is missing or cannot be read.
int readSystemType(std::string_view baseFolder);

}  // namespace qv::startup
