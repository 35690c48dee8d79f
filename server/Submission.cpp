// Submission — the strict reader of a submitted game.
#include "server/Submission.h"

#include "rapidjson/document.h"
#include "server/Wire.h"

namespace scores {

// Turns a request body into a Submission, stopping at the first check that fails with its reason
// in error. The JSON's shape comes first, then the field types, the name's characters and the
// replay's base64. After a false answer out may be partly filled.
bool parseSubmission(std::string_view body, size_t maxReplayBytes, Submission& out, std::string& error) {
    out = Submission{};
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());  // no recursion on deep nesting
    if (doc.HasParseError() || !doc.IsObject()) return error = "the body is not a JSON object", false;
    // Together with the three lookups below this rules out repeated keys: two names and a score
    // count 3, but replay is then missing.
    if (doc.MemberCount() != 3) return error = "a submission has exactly name, score and replay", false;
    const auto name = doc.FindMember("name");
    const auto score = doc.FindMember("score");
    const auto replay = doc.FindMember("replay");
    if (name == doc.MemberEnd() || !name->value.IsString()) return error = "name must be a string", false;
    // IsInt64 is false for 1638.0 and for numbers past the int64 range.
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
