#pragma once
// The sonar model the program runs as. A strong type: a SystemType compares only with another
// SystemType, never with a number, so what a model can do is asked of its row in the
// system-type table (systemTypeRow, systemTypeTraits, frameTraits, ...). A number becomes a
// SystemType, and a SystemType a number, only where it crosses a file, a peer, a message or a
// text, through the two functions below.

#include <ostream>

namespace qv {

enum class SystemType : int {};

// The model a number read from a file, a peer, a message or a text names.
constexpr SystemType systemTypeFromNumber(int number) {
    return static_cast<SystemType>(number);
}

// The number a file, a peer, a message or a text holds for a model.
constexpr int systemTypeNumber(SystemType type) {
    return static_cast<int>(type);
}

// A model in a log or a test's message: its number.
inline std::ostream& operator<<(std::ostream& out, SystemType type) {
    return out << systemTypeNumber(type);
}

// No model: the table's unknown row answers for it.
inline constexpr SystemType kNoSystemType = systemTypeFromNumber(-1);

}  // namespace qv
