/*
 * Gives callers one shared TargetLink, held as a function-local static.
 */
#include "core/links/TargetLink.h"

namespace qv::links {

TargetLink& targetLink() {
    static TargetLink link;
    return link;
}

}  // namespace qv::links
