/*
 * Strips listed characters from typed text and reports them: filterIllegalCharacters cleans first,
 * then shows a box only if something was removed.
 */
#include "common/text/IllegalCharacters.h"

#include "platform/MessageBoxService.h"

namespace qv {

CleanedText removeIllegalCharacters(std::string_view text, std::string_view illegal) {
    CleanedText out;
    out.text.assign(text);
    // One pass per listed character: with the list "/:", "a/b:c/" becomes "ab:c", then "abc", and
    // removed ends at 3.
    for (const char c : illegal) {
        size_t kept = 0;
        for (const char t : out.text) {
            // Compacts in place; kept never runs ahead of the character being read, so nothing
            // unread is overwritten.
            if (t != c) out.text[kept++] = t;
        }
        const size_t gone = out.text.size() - kept;
        // This also keeps a character listed twice from being reported twice, as its first pass
        // left none.
        if (gone == 0) continue;
        out.text.resize(kept);
        out.removed += static_cast<int>(gone);
        out.found += ' ';
        out.found += c;
        out.found += ' ';
    }
    return out;
}

std::string illegalCharactersMessage(const CleanedText& cleaned, std::string_view noun) {
    if (cleaned.removed == 0) return {};
    // The count of characters decides, not of kinds: "a//b" gets the plural message.
    if (cleaned.removed == 1) return "Illegal Character in " + std::string(noun) + ": " + cleaned.found;
    return "Illegal Characters in " + std::string(noun) + ": \n" + cleaned.found;
}

std::string filterIllegalCharacters(std::string_view text, std::string_view illegal, std::string_view noun) {
    CleanedText cleaned = removeIllegalCharacters(text, illegal);
    if (cleaned.removed > 0) {
        platform::MessageBoxService::instance().show("Input Error", illegalCharactersMessage(cleaned, noun),
                                                     platform::BoxButtons::Ok, platform::BoxIcon::Error);
    }
    return std::move(cleaned.text);
}

}  // namespace qv
