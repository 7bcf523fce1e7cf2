/*
 * Folds a further line into an image row in place, so that a group's lines can be fed one after
 * another.
 */
#include "display/views/SampleReduction.h"

namespace qv {

void combineLine(uint8_t* row, float* sums, int count, const uint8_t* line, uint32_t n,
                 SampleReduction rule) {
    switch (rule) {
        case SampleReduction::Middle:
            break;
        case SampleReduction::Mean:
            for (uint32_t i = 0; i < n; ++i) {
                // The sums must already hold the group's first line: 10 there plus 13 now, with
                // count 2, is 11.5 and is stored as 11.
                sums[i] += line[i];
                row[i] = static_cast<uint8_t>(sums[i] / static_cast<float>(count));
            }
            break;
        case SampleReduction::Minimum:
            for (uint32_t i = 0; i < n; ++i) row[i] = std::min(row[i], line[i]);
            break;
        case SampleReduction::Maximum:
            for (uint32_t i = 0; i < n; ++i) row[i] = std::max(row[i], line[i]);
            break;
    }
}

}  // namespace qv
