// ScoresAnswers — what both score clients (the desktop's thread, the browser's fetches) send to
// the server and read from its answers, with no HTTP of their own: the queued game's body, the
// board requests' paths, and the server's JSON turned into what the game shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/OnlineScores.h"

namespace host::scores {

/// A score server address split into its origin ("http://host:port") and path prefix ("/scores").
struct ServerAddress {
    std::string base, prefix;
};
ServerAddress splitServerUrl(const std::string& url);

/// The body of a submission: {"name", "score", "replay" (base64)}.
std::string submissionBody(const std::string& name, int64_t score, const std::string& replay);

/// The paths (under the prefix) of a board's top ten and of the page around `name`.
std::string topPath(const OnlineScores::BoardRequest& request);
std::string aroundPath(const OnlineScores::BoardRequest& request, const std::string& name);

/// A board's entries; names that are not plain names and entries past 100 are left out.
std::vector<OnlineScores::Entry> boardEntries(const std::string& body);

/// Whether an answer to a submission settles the game (stored, already stored or refused); no
/// answer (0), 429 and 5xx leave it queued for a later try.
bool isFinalAnswer(int status);
/// The standing a final answer gives.
OnlineScores::Standing standingFrom(int status, const std::string& body);

}  // namespace host::scores
