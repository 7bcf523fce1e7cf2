#pragma once
// The two sub-bottom waterfall slots of the document's view table: a new view takes the first
// free one.

#include "display/views/ViewSlotTable.h"

namespace qv {

class CSBWaterFallView;
using SubBottomSlots = ViewSlotTable<CSBWaterFallView, 2>;

}  // namespace qv
