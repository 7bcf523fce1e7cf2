#include "common/engineparams/ProcessingParameterBlock.h"

#include <type_traits>

namespace qv {

// Both records are copied with memcpy and used in place of message bodies.
static_assert(std::is_trivially_copyable_v<ProcessingParameterBlock>);
static_assert(std::is_standard_layout_v<ProcessingParameterBlock>);
static_assert(std::is_trivially_copyable_v<AuxSensorSelection>);

}  // namespace qv
