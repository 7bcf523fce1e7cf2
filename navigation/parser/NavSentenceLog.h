#pragma once
// A ring of the last 30 sentence lines handed to a parser, for the operator to look at:
// who sent each one and whether it was understood.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::nav {

class NavSentenceLog {
public:
    static constexpr int kEntries = 30;
    static constexpr int kEntrySize = 80;
    static constexpr int kTextOffset = 5;
    static constexpr int kMaxLineChars = kEntrySize - kTextOffset - 1;  // 74
    // Byte 0 source class (low byte), byte 1 channel, 2-4 "OK:" or "??:", then the line.
    using Entry = std::array<char, kEntrySize>;

    NavSentenceLog() { reset(); }

    // Empties the ring; entry 0 then reads "<== None ==>" from byte 2 on.
    void reset();
    void add(int32_t sourceClass, int32_t channel, bool understood, std::string_view line);

    // Searches from the newest entry backwards, skipping `position` matching entries; a
    // source class or channel of -1 matches any. None when nothing matches or position > 30.
    std::optional<Entry> find(int position, int32_t sourceClass, int32_t channel) const;

    const Entry& entry(int index) const { return entries_[static_cast<size_t>(index)]; }
    uint64_t count() const { return count_; }

private:
    std::array<Entry, kEntries> entries_{};
    uint64_t count_ = 0;
    size_t next_ = 0;  // count_ % kEntries, the entry add() writes, kept rather than divided out
};

}  // namespace qv::nav
