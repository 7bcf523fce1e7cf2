#pragma once
// The rows of the table of numeric settings keys (NumericKeys.h), kept apart from the code
// that reads them.

#include <span>

#include "common/settings/NumericKeys.h"

namespace qv::settings {

std::span<const NumericKey> numericKeyTable();

}  // namespace qv::settings
