#include "engine/angles/CalibrationTables.h"

#include <cmath>
#include <cstring>

#include "engine/angles/Numeric.h"

namespace qv::engine {

namespace {

// Body layout of an ArrayCalibrationMessage as the engine reads it.
constexpr uint32_t kSetCountOffset = 40;
constexpr uint32_t kPointCountOffset = 44;
constexpr uint32_t kLevelsOffset = 48;
constexpr uint32_t kScalesOffset = 72;
constexpr uint32_t kPointsOffset = 136;
constexpr double kEmpty = 1e6;  // marks a table entry no correction landed on
constexpr int kLevels = SideCalibration::kRows - 1;
constexpr int kPoints = SideCalibration::kPoints;

template <typename T>
T readAt(std::span<const uint8_t> body, size_t offset) {
    T value;
    std::memcpy(&value, body.data() + offset, sizeof value);
    return value;
}

// The side's tables from the message, or an uncorrected side when the message cannot give
// them.
void buildSide(SideCalibration& out, std::span<const uint8_t> body, int side, const ProcessingParameterBlock& block) {
    if (body.size() < kPointsOffset) {
        return;
    }
    const int32_t sets = readAt<int32_t>(body, kSetCountOffset);
    const int32_t points = readAt<int32_t>(body, kPointCountOffset);
    if (sets < 1 || sets > kLevels || points < 1 || points > kPoints) {
        return;
    }
    // Every table needs its P corrections after the P angle points; a shorter body is not read.
    const size_t needed = kPointsOffset + 2 * static_cast<size_t>(points) * (1 + static_cast<size_t>(sets));
    if (body.size() < needed) {
        return;
    }
    const auto P = static_cast<size_t>(points);
    auto& angles = out.table[0];
    for (size_t j = 0; j < P; ++j) {
        angles[j] = readAt<int16_t>(body, kPointsOffset + 2 * j) / 100.0 * kRadiansPerDegree;
    }
    // With one point, "point 1" is the table's empty entry after it.
    const double step = angles[1] - angles[0];
    if (step == 0.0) {
        out.table[0].fill(0.0);  // equal first points: no index can be formed
        return;
    }
    // The corrections run against the angle points for the mounting that mirrors the slots.
    const bool reversed = (side == 0 && block.PortMountingDirection == 1) || (side == 1 && block.StbdMountingDirection == 0);
    const double sign = reversed ? -1.0 : 1.0;
    for (size_t set = 0; set < static_cast<size_t>(sets); ++set) {
        const uint16_t level = readAt<uint16_t>(body, kLevelsOffset + 2 * set);
        if (level < 1 || level > kLevels) {
            continue;
        }
        const double scale = readAt<float>(body, kScalesOffset + 4 * set);
        auto& row = out.table[level];
        std::fill_n(row.begin(), P, kEmpty);
        const size_t corrections = kPointsOffset + 2 * P * (1 + set);
        for (size_t q = 0; q < P; ++q) {
            const size_t j = reversed ? P - 1 - q : q;
            const double h = readAt<int16_t>(body, corrections + 2 * q) * scale * kRadiansPerDegree * sign;
            // The correction measured at the true angle point j belongs where the
            // uncorrected estimate of that angle falls.
            // A message's scale can put a correction any distance away: the entry is worked
            // out in 32 bits, where a narrower type would wrap it back onto the table.
            const int32_t k = truncToInt(static_cast<double>(j) - h / step + 0.5);
            if (k >= 0 && static_cast<size_t>(k) < P && std::isfinite(h)) {
                row[static_cast<size_t>(k)] = h;
            }
        }
        // Entries nothing landed on take the last value met, walking up and then down from
        // the last filled entry at or below the middle.
        size_t k0 = 0;
        for (size_t k = P / 2 + 1; k-- > 0;) {
            if (k < P && row[k] != kEmpty) {
                k0 = k;
                break;
            }
        }
        double last = row[k0];
        for (size_t k = k0 + 1; k < P; ++k) {
            row[k] = row[k] == kEmpty ? last : row[k];
            last = row[k];
        }
        last = row[k0];
        for (size_t k = k0; k-- > 0;) {
            row[k] = row[k] == kEmpty ? last : row[k];
            last = row[k];
        }
        // What is still empty (nothing filled at or below the middle) corrects by nothing.
        for (size_t k = 0; k < P; ++k) {
            if (row[k] == kEmpty) {
                row[k] = 0.0;
            }
        }
    }
    out.step = step;
    out.offset = step * 0.5 - angles[0];
}

}  // namespace

bool applyArrayCalibration(ChannelState& state, const SonarMessage& message) {
    const int side = message.header.channel;
    if (side != 0 && side != 1) {
        return false;
    }
    const std::shared_ptr<const ArrayCalibration> current = state.calibration();
    auto next = current ? std::make_shared<ArrayCalibration>(*current) : std::make_shared<ArrayCalibration>();
    SideCalibration& fresh = next->sides[static_cast<size_t>(side)];
    fresh = SideCalibration{};
    buildSide(fresh, message.body(), side, state.block.get());
    state.setCalibration(std::move(next));
    return true;
}

double calibrateAngle(const ArrayCalibration* tables, double theta, int side, int level) {
    if (tables == nullptr || side < 0 || side > 1 || !std::isfinite(theta) || level > kLevels) {
        return theta;
    }
    const SideCalibration& c = tables->sides[static_cast<size_t>(side)];
    if (!(c.step > 0.0)) {
        return theta;
    }
    const double position = (theta + c.offset) / c.step;
    if (!(position > -1.0 && position < kPoints)) {
        return theta;
    }
    const auto k = static_cast<size_t>(std::trunc(position) < 0 ? 0 : std::trunc(position));
    const int row = level >= 4 ? 5 : level >= 2 ? 3 : 1;
    return theta + c.table[static_cast<size_t>(row)][k];
}

}  // namespace qv::engine
