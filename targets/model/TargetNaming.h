#pragma once
// Names of candidate and target files. Paths are Windows text as the settings hold them;
// whether a name is taken is asked of the native file it stands for.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::glimmark {

// "%s\Candidate%d.cdt"
std::string candidateFilePath(std::string_view candidatePath, int32_t number);
// "Target-%d-%d" with the sequence and target numbers.
std::string targetName(int32_t sequenceNumber, int32_t targetNumber);
// "Target-%d-%d-%d" for a save after the first.
std::string resavedTargetName(int32_t sequenceNumber, int32_t targetNumber, int32_t resaveCount);
// "%s\%s.tgt", and the same name with another extension.
std::string targetFilePath(std::string_view targetPath, std::string_view name, std::string_view extension = "tgt");
// Creates the native folder for windowsText with its parents when it is missing (a fresh
// machine has none of the configured folders). Empty when the folder is there; otherwise
// "cannot create folder <path>: <reason>".
std::string makeFolder(std::string_view windowsText);
// True when the native file for windowsText exists (of any kind).
bool fileExists(std::string_view windowsText);
// The number in a "Candidate%d.cdt" file name, else -1.
int32_t candidateNumberOf(std::string_view path);

}  // namespace qv::glimmark
