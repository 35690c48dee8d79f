// ScoresAnswers — see ScoresAnswers.h.
#include "host/scores/ScoresAnswers.h"

#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "server/Wire.h"

namespace host::scores {

namespace {
// A valid name needs only its spaces escaped.
std::string urlName(const std::string& name) {
    // Turns "a b" into "a%20b" and passes every other character through unchanged, so the caller
    // must have checked the name with isValidName, as ScoresClient::fetch does.
    std::string out;
    for (char c : name) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

std::string boardQuery(const OnlineScores::BoardRequest& request) {
    // Board 0 stands for all boards together and is sent as "all"; any other number is sent as it
    // is.
    const std::string kind = request.board == 0 ? "all" : std::to_string(request.board);
    return "?board=" + kind + "&period=" + request.period;
}
}  // namespace

ServerAddress splitServerUrl(const std::string& url) {
    // http://host:port/prefix -> base "http://host:port", prefix "/prefix"
    ServerAddress a;
    // Skips the scheme, so that the slashes of "://" are not taken for the start of the path.
    // Without a scheme the search starts at 0: "host:80/scores/" has its slash at 7 and splits
    // into "host:80" and "/scores".
    const size_t hostStart = url.find("://") == std::string::npos ? 0 : url.find("://") + 3;
    const size_t slash = url.find('/', hostStart);
    a.base = url.substr(0, slash);
    // Trailing slashes are cut off because the request paths begin with one of their own. A bare
    // "/" therefore becomes an empty prefix.
    a.prefix = slash == std::string::npos ? "" : url.substr(slash);
    while (!a.prefix.empty() && a.prefix.back() == '/') a.prefix.pop_back();
    return a;
}

std::string submissionBody(const std::string& name, int64_t score, const std::string& replay) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("name");
    w.String(name.c_str());
    w.Key("score");
    w.Int64(score);
    w.Key("replay");
    // A replay is binary and may contain zero bytes or invalid UTF-8, so it travels through JSON
    // as base64.
    const std::string encoded = ::scores::encodeBase64(replay);
    w.String(encoded.c_str(), static_cast<rapidjson::SizeType>(encoded.size()));
    w.EndObject();
    return buffer.GetString();
}

std::string topPath(const OnlineScores::BoardRequest& request) {
    return "/v1/top" + boardQuery(request) + "&n=10";
}

std::string aroundPath(const OnlineScores::BoardRequest& request, const std::string& name) {
    return "/v1/around" + boardQuery(request) + "&n=4&name=" + urlName(name);
}

std::vector<OnlineScores::Entry> boardEntries(const std::string& body) {
    std::vector<OnlineScores::Entry> out;
    rapidjson::Document doc;
    doc.Parse(body.c_str());
    // An answer that does not parse or has another shape gives an empty list, which the caller
    // cannot tell from a board without entries.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("entries") || !doc["entries"].IsArray()) return out;
    for (const auto& e : doc["entries"].GetArray()) {
        // Each member is tested for presence and type before it is read, because RapidJSON asserts
        // on a wrong access. An entry that fails is skipped and the rest are kept.
        if (!e.IsObject() || !e.HasMember("rank") || !e["rank"].IsInt64() || !e.HasMember("name") ||
            !e["name"].IsString() || !e.HasMember("score") || !e["score"].IsInt64())
            continue;
        const std::string name = e["name"].GetString();
        if (!::scores::isValidName(name)) continue;  // what reaches the screen is a plain name
        out.push_back({e["rank"].GetInt64(), name, e["score"].GetInt64()});
        // Counts the entries kept, not those read, so skipped ones do not use up the limit.
        if (out.size() >= 100) break;
    }
    return out;
}

bool isFinalAnswer(int status) {
    // True for 200, 400 or 404, for example; the client then deletes the queued game, so a status
    // counted as final is never tried again.
    return status > 0 && status != 429 && status < 500;
}

OnlineScores::Standing standingFrom(int status, const std::string& body) {
    OnlineScores::Standing s;
    rapidjson::Document d;
    d.Parse(body.c_str());
    const bool object = !d.HasParseError() && d.IsObject();
    // Acceptance needs status 200 and both numbers. A 200 without them goes on below and is
    // treated as a refusal.
    if (status == 200 && object && d.HasMember("rank") && d["rank"].IsInt64() && d.HasMember("best") &&
        d["best"].IsInt64()) {
        s.accepted = true;
        s.rank = d["rank"].GetInt64();
        s.best = d["best"].GetInt64();
        return s;
    }
    // The text comes from "reason", then "error", then the status: a 404 with a body that is not
    // JSON gives "the server said 404".
    if (object && d.HasMember("reason") && d["reason"].IsString()) s.reason = d["reason"].GetString();
    if (s.reason.empty() && object && d.HasMember("error") && d["error"].IsString()) s.reason = d["error"].GetString();
    if (s.reason.empty()) s.reason = "the server said " + std::to_string(status);
    // Limits how much text from the server reaches the game and the log; the cut is at 120 bytes.
    if (s.reason.size() > 120) s.reason.resize(120);
    return s;
}

}  // namespace host::scores
