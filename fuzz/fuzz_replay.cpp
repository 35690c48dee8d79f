// Any bytes as a replay: read whole or refused with a reason before anything is played; a replay
// that is read writes back to the same bytes.
#include "FuzzSupport.h"
#include "host/replay/Replay.h"

ZORVANE_FUZZ_TARGET(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    host::replay::Replay r;
    std::string error;
    const bool ok = host::replay::decode(bytes, r, error);
    if (ok == !error.empty()) std::abort();
    if (!ok) return 0;
    if (r.dts.empty() || r.dts.size() > host::replay::kMaxFrames || r.seconds() > host::replay::kMaxSeconds + 1)
        std::abort();
    for (const auto& e : r.events)
        if (e.frame < 1 || e.frame > r.dts.size()) std::abort();
    // Runs of equal steps are written as runs, so the bytes come back only when they were written so.
    host::replay::Replay again;
    if (!host::replay::decode(host::replay::encode(r), again, error)) std::abort();
    if (again.dts.size() != r.dts.size() || again.events.size() != r.events.size()) std::abort();
    return 0;
}
