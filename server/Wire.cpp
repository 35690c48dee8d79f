// Wire — base64 (standard alphabet with padding; the decoder refuses anything else) and names.
#include "server/Wire.h"

#include <cstdint>

namespace scores {

namespace {
// Converts bytes to base64 text and back, and checks player names. Both directions pack a group
// into a 24-bit number: the encoder indexes this table with its 6-bit pieces, and base64Value
// undoes that lookup for the decoder.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

bool decodeBase64(std::string_view text, std::string& out, size_t maxBytes) {
    out.clear();
    // Refuses oversized text before reserving memory. Padding can make the estimate up to 2 too
    // high, hence the + 2; the return at the end checks exactly. With maxBytes 4, 8 characters
    // estimate 6 and go on.
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > maxBytes + 2) return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const bool last = i + 4 == text.size();
            // '=' counts as padding only in the third or fourth place of the last group; elsewhere
            // base64Value answers -1 for it.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return false;  // data after '='
            v[k] = base64Value(c);
            if (v[k] < 0) return false;
        }
        // "TQ==" gives 19, 16, 0, 0, so n >> 16 is 77, the byte 'M'; the two '=' drop the other
        // two bytes.
        const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(n >> 16));
        if (padding < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(n & 0xFF));
    }
    return out.size() <= maxBytes;
}

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Without the unsigned cast a byte of 0x80 or more could be negative and set unwanted high
        // bits.
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2) n |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(left > 1 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back(left > 2 ? kAlphabet[n & 63] : '=');
    }
    return out;
}

bool isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        // Bytes of 0x80 and up fail every range, so the length checked above counts characters.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace scores
