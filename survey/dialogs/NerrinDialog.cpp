#include "survey/dialogs/NerrinDialog.h"

#include <algorithm>

#include "common/text/IllegalCharacters.h"
#include "common/text/TextCompare.h"
#include "survey/SurveyNames.h"

namespace qv {

NerrinResult nerrinResultOfCode(int code) {
    if (code == static_cast<int>(NerrinResult::Ok)) return NerrinResult::Ok;
    if (code == static_cast<int>(NerrinResult::Back)) return NerrinResult::Back;
    return NerrinResult::EndProgram;
}

void NerrinDialog::endWith(NerrinResult result) {
    if (ending_) return;
    ending_ = result;
    if (end_) end_(result);
}

NerrinResult NerrinDialog::openChild(NerrinDialogKind kind) {
    const NerrinResult result = s_.chain.open(kind);
    if (result != NerrinResult::Back) endWith(result);
    return result;
}

bool NerrinDialog::openChildKeepingOpen(NerrinDialogKind kind) {
    if (s_.chain.open(kind) != NerrinResult::EndProgram) return true;
    endWith(NerrinResult::EndProgram);
    return false;
}

void NerrinDialog::onClick(int id) {
    if (ending_) return;
    if (id == kCancel) endWith(NerrinResult::EndProgram);
    else command(id);
}

std::string nameRefusal(std::string_view noun, std::string_view name, int count,
                        const std::function<const std::string*(int slot)>& nameAt) {
    // A name that cannot be one folder entry is refused with the reason a browsed file name
    // gets, before the store is asked: the store would only fail.
    if (std::string why = unusableNameReason(name, noun); !why.empty()) return why;
    for (int slot = 0; slot < count; ++slot) {
        if (const std::string* taken = nameAt(slot); taken && equalsNoCase(*taken, name))
            return std::string(noun) + " " + std::string(name) + " Already Exists";
    }
    return {};
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string recordName(std::string_view text, bool* cut) {
    size_t length = std::min(text.size(), kMaxSurveyNameChars);
    // Back to the first byte of the character the limit falls in, so the folder, the file
    // name and the "Name=" value hold whole characters (a UTF-8 character has at most three
    // continuation bytes, 10xxxxxx).
    if (length < text.size()) {
        for (int i = 0; i < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80; ++i)
            --length;
    }
    if (cut) *cut = length < text.size();
    return std::string(text.substr(0, length));
}

std::string nameCutStatus(std::string_view what) {
    return std::string(what) + " Cut To " + std::to_string(kMaxSurveyNameChars) + " Bytes";
}

std::string_view nerrinIllegalNameCharacters() {
    // The control characters 1-7, 9-12 and 14-31, then the punctuation a folder or file name
    // cannot hold, in the order the operator is told them.
    static constexpr char kList[] = "\x01\x02\x03\x04\x05\x06\x07\x09\x0a\x0b\x0c"
                                    "\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"
                                    "\"*+,/;:<>=[]{}|?";
    return {kList, sizeof kList - 1};
}

bool checkNerrinName(std::string& text) {
    std::string cleaned = filterIllegalCharacters(text, nerrinIllegalNameCharacters(), "name");
    const bool removed = cleaned.size() != text.size();
    text = std::move(cleaned);
    return removed;
}

}  // namespace qv
