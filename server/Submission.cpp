// Submission — the strict reader of a submitted game.
#include "server/Submission.h"

#include "rapidjson/document.h"

namespace scores {

namespace {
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

bool isValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool decodeBase64(std::string_view text, std::string& out, size_t maxBytes) {
    out.clear();
    if (text.size() % 4 != 0 || text.size() / 4 * 3 > maxBytes + 2) return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const bool last = i + 4 == text.size();
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return false;  // data after '='
            v[k] = base64Value(c);
            if (v[k] < 0) return false;
        }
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

bool parseSubmission(std::string_view body, size_t maxReplayBytes, Submission& out, std::string& error) {
    out = Submission{};
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());  // no recursion on deep nesting
    if (doc.HasParseError() || !doc.IsObject()) return error = "the body is not a JSON object", false;
    if (doc.MemberCount() != 3) return error = "a submission has exactly name, score and replay", false;
    const auto name = doc.FindMember("name");
    const auto score = doc.FindMember("score");
    const auto replay = doc.FindMember("replay");
    if (name == doc.MemberEnd() || !name->value.IsString()) return error = "name must be a string", false;
    if (score == doc.MemberEnd() || !score->value.IsInt64() || score->value.GetInt64() < 0)
        return error = "score must be a whole number, 0 or more", false;
    if (replay == doc.MemberEnd() || !replay->value.IsString()) return error = "replay must be a string", false;
    const std::string_view nameText(name->value.GetString(), name->value.GetStringLength());
    if (!isValidName(nameText)) return error = "name must be 1 to 16 letters, digits, spaces, '_', '-' or '.'", false;
    const std::string_view replayText(replay->value.GetString(), replay->value.GetStringLength());
    if (!decodeBase64(replayText, out.replay, maxReplayBytes)) return error = "replay is not base64 or too big", false;
    if (out.replay.empty()) return error = "replay is empty", false;
    out.name = std::string(nameText);
    out.score = score->value.GetInt64();
    return true;
}

}  // namespace scores
