// Any bytes as an input script: parsed into events or refused with the number of the bad line.
#include "FuzzSupport.h"
#include "host/InputScript.h"

ZORVANE_FUZZ_TARGET(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::InputScript script;
    std::string error;
    const bool ok = script.parse(std::string(reinterpret_cast<const char*>(data), size), error);
    if (ok && !error.empty()) std::abort();
    if (!ok && (error.rfind("line ", 0) != 0 || !script.events().empty())) std::abort();
    for (const host::InputEvent& e : script.events())
        if (e.frame < 1) std::abort();
    return 0;
}
