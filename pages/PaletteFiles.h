#pragma once
// The palette files the display pages offer: the files ".\palettes\*.okl" of the working
// folder, name and extension only, at most kMaxPaletteFiles of them. The file system's own
// order is not stable from one system to another, so the names come sorted by their bytes and
// the first ones are taken.

#include <cstddef>
#include <string>
#include <vector>

namespace qv {

inline constexpr size_t kMaxPaletteFiles = 30;
inline constexpr const char* kPaletteFolder = ".\\palettes";

// Empty when the folder holds none (or does not exist).
std::vector<std::string> paletteFiles();

}  // namespace qv
