#include "common/sentences/SentenceScanner.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::nav {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

template <typename T>
bool parseNumber(std::string_view token, T& out) {
    // from_chars takes no leading '+'.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    T value{};
    const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
    if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return false;
    out = value;
    return true;
}

}  // namespace

size_t FieldScanner::numberLength() const {
    size_t i = 0;
    const size_t n = rest_.size();
    if (i < n && (rest_[i] == '+' || rest_[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && detail::isDecimalDigit(rest_[i])) ++i, ++digits;
    if (i < n && rest_[i] == '.') {
        ++i;
        while (i < n && detail::isDecimalDigit(rest_[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (rest_[i] == 'e' || rest_[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (rest_[j] == '+' || rest_[j] == '-')) ++j;
        const size_t expStart = j;
        while (j < n && detail::isDecimalDigit(rest_[j])) ++j;
        if (j > expStart) i = j;
    }
    return i;
}

template <typename T>
bool FieldScanner::readRealInGeneral(T& out) {
    const size_t len = numberLength();
    if (len == 0 || !parseNumber(rest_.substr(0, len), out)) return false;
    rest_.remove_prefix(len);
    return true;
}

template bool FieldScanner::readRealInGeneral(float&);
template bool FieldScanner::readRealInGeneral(double&);

bool FieldScanner::literal(std::string_view text) {
    if (rest_.substr(0, text.size()) != text) return false;
    rest_.remove_prefix(text.size());
    return true;
}

bool timeInRange(int hour, int minute, float second) {
    return hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 && second >= 0.0f &&
           second < 60.0f;
}

namespace {

// A bit for every ',', '*' and NUL among the characters text[i..i+16) that lie before `size`,
// bit k for character i + k (i < size). Sixteen characters are compared at once where the
// processor can.
struct BlockBits {
    unsigned commas;
    unsigned stars;
    unsigned nuls;
};

// Sixteen characters of a line from i on (fewer at its end), never read past the line.
class Block {
public:
    // The sixteen characters from `at` on, all of them the line's.
    [[gnu::always_inline]] explicit Block(const char* at) {
#if defined(__SSE2__)
        lanes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
#else
        text_ = at;
        count_ = 16;
#endif
    }

    [[gnu::always_inline]] Block(const char* text, size_t size, size_t i) {
        const size_t left = size - i;
#if defined(__SSE2__)
        if (left >= 16) {
            lanes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        } else if (size >= 16) {
            // The line's last sixteen characters, the ones before i shifted out.
            lanes_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16));
            shift_ = static_cast<unsigned>(16 - left);
        } else {
            alignas(16) char tail[16] = {};
            std::memcpy(tail, text + i, left);
            lanes_ = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
            valid_ = (1u << left) - 1;  // the padding is no NUL of the line's
        }
#else
        text_ = text + i;
        count_ = std::min<size_t>(left, 16);
#endif
    }

    [[gnu::always_inline]] BlockBits bits() const {
#if defined(__SSE2__)
        auto bitsOf = [&](char c) {
            return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes_, _mm_set1_epi8(c)))) >> shift_) &
                   valid_;
        };
        return {bitsOf(','), bitsOf('*'), bitsOf('\0')};
#else
        BlockBits bits{0, 0, 0};
        for (size_t k = 0; k < count_; ++k) {
            bits.commas |= static_cast<unsigned>(text_[k] == ',') << k;
            bits.stars |= static_cast<unsigned>(text_[k] == '*') << k;
            bits.nuls |= static_cast<unsigned>(text_[k] == '\0') << k;
        }
        return bits;
#endif
    }

    // The XOR of the first n characters (n <= 16, none past the line) onto a running one.
#if defined(__SSE2__)
    using Xor = __m128i;
    static Xor noXor() { return _mm_setzero_si128(); }
    [[gnu::always_inline]] void xorFirst(unsigned n, Xor& into) const {
        // Lanes shift_ .. shift_ + n: those of characters i .. i + n. Each bound is a window of
        // sixteen set bytes among clear ones, read at an offset: lanes from shift_ on, and
        // lanes before shift_ + n.
        alignas(16) static constexpr signed char kWindow[48] = {
            0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
            0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
        const __m128i fromStart = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kWindow + 16 - shift_));
        const __m128i beforeEnd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kWindow + 32 - shift_ - n));
        into = _mm_xor_si128(into, _mm_and_si128(_mm_and_si128(fromStart, beforeEnd), lanes_));
    }
    static unsigned byteOf(Xor x) {
        x = _mm_xor_si128(x, _mm_srli_si128(x, 8));
        x = _mm_xor_si128(x, _mm_srli_si128(x, 4));
        x = _mm_xor_si128(x, _mm_srli_si128(x, 2));
        x = _mm_xor_si128(x, _mm_srli_si128(x, 1));
        return static_cast<unsigned>(_mm_cvtsi128_si32(x)) & 0xffu;
    }
#else
    using Xor = unsigned;
    static Xor noXor() { return 0; }
    void xorFirst(unsigned n, Xor& into) const {
        for (size_t k = 0; k < n && k < count_; ++k) into ^= static_cast<unsigned char>(text_[k]);
    }
    static unsigned byteOf(Xor x) { return x & 0xffu; }
#endif

private:
#if defined(__SSE2__)
    __m128i lanes_;
    unsigned shift_ = 0;
    unsigned valid_ = 0xffffu;
#else
    const char* text_;
    size_t count_;
#endif
};

[[gnu::always_inline]] inline BlockBits blockBits(const char* text, size_t size, size_t i) {
    return Block(text, size, i).bits();
}

// The checksum test of a line whose first '*' is at `star` (npos for none); `sum` gives the
// XOR of the characters between the '$' and it.
template <typename Sum>
bool checksumAcceptableAt(std::string_view line, size_t star, Sum sum) {
    if (line.empty() || line.front() != '$') return true;
    if (star == std::string_view::npos || star + 2 >= line.size()) return true;
    const int hi = hexValue(line[star + 1]);
    const int lo = hexValue(line[star + 2]);
    if (hi < 0 || lo < 0) return true;
    return sum() == static_cast<unsigned>(hi * 16 + lo);
}

}  // namespace

SentenceLine::SentenceLine(std::string_view text, Received) : text_(text) {
    const char* const p = text.data();
    size_t size = text.size();
    int count = 0;
    size_t star = std::string_view::npos;  // the first '*'
    // The checksum's XOR, taken up to the first '*' in the same pass.
    Block::Xor sum = Block::noXor();
    // One block's share of the pass.
    auto take = [&](const Block& block, size_t i) {
        BlockBits bits = block.bits();
        if (bits.nuls != 0) {
            // The line ends here: nothing at or after its first NUL counts.
            const unsigned before = (bits.nuls & (0u - bits.nuls)) - 1;
            bits.commas &= before;
            bits.stars &= before;
            size = i + static_cast<size_t>(std::countr_zero(bits.nuls));
        }
        if (star == std::string_view::npos) {
            block.xorFirst(bits.stars != 0 ? static_cast<unsigned>(std::countr_zero(bits.stars)) : 16u, sum);
            if (bits.stars != 0) star = i + static_cast<size_t>(std::countr_zero(bits.stars));
        }
        // A block holds at most sixteen commas: while that many still fit, none is counted
        // against the room left.
        if (count <= kKeptCommas - 16) {
            for (unsigned c = bits.commas; c != 0; c &= c - 1)
                commas_[static_cast<size_t>(count++)] = i + static_cast<size_t>(std::countr_zero(c));
            return;
        }
        for (; bits.commas != 0 && count < kKeptCommas; bits.commas &= bits.commas - 1)
            commas_[static_cast<size_t>(count++)] = i + static_cast<size_t>(std::countr_zero(bits.commas));
    };
    // Whole blocks, then what is left of the line (a NUL ends it early, and both loops with it).
    size_t i = 0;
    for (; i + 16 <= size; i += 16) take(Block(p + i), i);
    if (i < size) take(Block(p, size, i), i);
    text_ = text.substr(0, size);
    // The XOR of the characters between the '$' and the '*'.
    checksumAcceptable_ = checksumAcceptableAt(text_, star, [&] {
        return Block::byteOf(sum) ^ static_cast<unsigned char>(p[0]);
    });
    received_ = true;
    commaCount_ = count;
    // Every comma up to the kept ones is found; fields further on are walked to from the last.
    scanned_ = size;
}

bool SentenceLine::findCommas(int n) const {
    // Sixteen characters at a time rather than a test on each: commas come every few.
    const char* const text = text_.data();
    const size_t size = text_.size();
    size_t i = scanned_;
    int count = commaCount_;
    while (count < n && count < kKeptCommas && i < size) {
        for (unsigned bits = blockBits(text, size, i).commas; bits != 0 && count < kKeptCommas; bits &= bits - 1)
            commas_[static_cast<size_t>(count++)] = i + static_cast<size_t>(std::countr_zero(bits));
        i = std::min(i + 16, size);
    }
    commaCount_ = count;
    scanned_ = i;
    return count >= n;
}

std::optional<FieldScanner> SentenceLine::fieldFarOn(int n) const {
    size_t pos = 0;
    if (n >= 1) {
        const int kept = std::min(n, kKeptCommas);
        if (!findCommas(kept)) return std::nullopt;
        pos = commas_[static_cast<size_t>(kept - 1)] + 1;
        for (int k = kKeptCommas; k < n; ++k) {
            pos = text_.find(',', pos);
            if (pos == std::string_view::npos) return std::nullopt;
            ++pos;
        }
    }
    if (pos >= text_.size()) return std::nullopt;
    return FieldScanner(text_.substr(pos));
}

bool SplitFields::cut(size_t end) {
    if (end > start_) pieces_[count_++] = Piece{start_, std::min(end - start_, kMaxFieldLength)};
    start_ = end + 1;
    return count_ < kCapacity;
}

SplitFields::SplitFields(std::string_view text) : text_(text) { cutEverywhere(); }

void SplitFields::cutEverywhere() {
    const char* const p = text_.data();
    const size_t size = text_.size();
    bool room = true;
    for (size_t i = 0; room && i < size; i += 16) {
        for (unsigned bits = blockBits(p, size, i).commas; room && bits != 0; bits &= bits - 1)
            room = cut(i + static_cast<size_t>(std::countr_zero(bits)));
    }
    if (room) cut(size);
}

SplitFields::SplitFields(const SentenceLine& line) : text_(line.text()) {
    // The kept commas may not be all of them; a line with that many searches afresh.
    if (line.commaCount_ >= SentenceLine::kKeptCommas || line.scanned_ < text_.size()) {
        cutEverywhere();
        return;
    }
    bool room = true;
    for (int k = 0; room && k < line.commaCount_; ++k) room = cut(line.commas_[static_cast<size_t>(k)]);
    if (room) cut(text_.size());
}

namespace {

// XOR of n bytes, eight at a time: the order of the bytes does not change an XOR.
unsigned xorOfBytes(const char* p, size_t n) {
    uint64_t wide = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        wide ^= word;
    }
    if (const size_t left = n - i; left > 0) {
        uint64_t word;
        if (n >= 8) {
            // The last eight bytes again, those already taken shifted out (the ones loaded first
            // are the low ones on a little-endian machine, the high ones otherwise).
            std::memcpy(&word, p + n - 8, sizeof word);
            if constexpr (std::endian::native == std::endian::little) word >>= 8 * (8 - left);
            else word <<= 8 * (8 - left);
        } else {
            word = 0;
            std::memcpy(&word, p, n);
        }
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    return static_cast<unsigned>(wide & 0xffu);
}

}  // namespace

bool checksumAcceptable(std::string_view line) {
    const size_t star = line.find('*');
    return checksumAcceptableAt(line, star, [&] { return xorOfBytes(line.data() + 1, star - 1); });
}

}  // namespace qv::nav
