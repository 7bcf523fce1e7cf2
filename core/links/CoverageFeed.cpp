/*
 * Hands every caller the same function-local CoverageFeed, built on first call.
 */
#include "core/links/CoverageFeed.h"

namespace qv::links {

CoverageFeed& coverageFeed() {
    static CoverageFeed link;
    return link;
}

}  // namespace qv::links
