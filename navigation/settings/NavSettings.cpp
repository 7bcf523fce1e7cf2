/*
 * Range test for navigation COM ports: 1 and 255 pass, 0 and 256 do not.
 */
#include "navigation/settings/NavSettings.h"

namespace qv {

bool isValidNavPort(int32_t port) { return port >= 1 && port <= 255; }

}  // namespace qv
