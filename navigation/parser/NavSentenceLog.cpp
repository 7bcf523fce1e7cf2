#include "navigation/parser/NavSentenceLog.h"

#include <algorithm>
#include <cstring>

namespace qv::nav {

void NavSentenceLog::reset() {
    for (Entry& e : entries_) e.fill('\0');
    constexpr std::string_view none = "<== None ==>";
    std::memcpy(entries_[0].data() + 2, none.data(), none.size());
    count_ = 0;
    next_ = 0;
}

void NavSentenceLog::add(int32_t sourceClass, int32_t channel, bool understood, std::string_view line) {
    Entry& e = entries_[next_];
    e[0] = static_cast<char>(sourceClass & 0xff);
    e[1] = static_cast<char>(channel & 0xff);
    std::memcpy(e.data() + 2, understood ? "OK:" : "??:", 3);
    // The line, then NULs to the end of the entry, whatever an earlier, longer line left there.
    const size_t n = std::min(line.size(), static_cast<size_t>(kMaxLineChars));
    char* text = e.data() + kTextOffset;
    // Copies of fixed sizes the compiler makes plain stores of: the whole text area cleared,
    // then the line in sixteen-byte pieces, the last one overlapping the one before.
    std::memset(text, 0, static_cast<size_t>(kEntrySize - kTextOffset));
    if (n >= 16) {
        for (size_t i = 0; i + 16 <= n; i += 16) std::memcpy(text + i, line.data() + i, 16);
        std::memcpy(text + n - 16, line.data() + n - 16, 16);
    } else if (n > 0) {
        std::memcpy(text, line.data(), n);
    }
    ++count_;
    next_ = next_ + 1 == kEntries ? 0 : next_ + 1;
}

std::optional<NavSentenceLog::Entry> NavSentenceLog::find(int position, int32_t sourceClass,
                                                          int32_t channel) const {
    if (position < 0 || position > kEntries) return std::nullopt;
    const uint64_t logged = std::min<uint64_t>(count_, kEntries);
    int skip = position;
    for (uint64_t back = 1; back <= logged; ++back) {
        const Entry& e = entries_[(count_ - back) % kEntries];
        const bool classMatches =
            sourceClass == -1 || static_cast<uint8_t>(e[0]) == static_cast<uint8_t>(sourceClass & 0xff);
        const bool channelMatches =
            channel == -1 || static_cast<uint8_t>(e[1]) == static_cast<uint8_t>(channel & 0xff);
        if (!classMatches || !channelMatches) continue;
        if (skip-- == 0) return e;
    }
    return std::nullopt;
}

}  // namespace qv::nav
