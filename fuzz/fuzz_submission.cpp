// Any bytes as a submission body: read into a name, a score and replay bytes, or refused with a
// reason; what is read always obeys the bounds.
#include "FuzzSupport.h"
#include "server/Submission.h"

ZORVANE_FUZZ_TARGET(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    scores::Submission s;
    std::string error;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const bool ok = scores::parseSubmission(body, 4096, s, error);
    if (ok && !error.empty()) std::abort();
    if (ok && (!scores::isValidName(s.name) || s.score < 0 || s.replay.empty() || s.replay.size() > 4096)) std::abort();
    if (!ok && error.empty()) std::abort();
    return 0;
}
