// GameBuildHook — one process-wide hook, set by the host.
#include "GameBuildHook.h"

namespace Game {
namespace {
std::function<void()>& hook() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void setBuildHook(std::function<void()> h) {
    hook() = std::move(h);
}

void runBuildHook() {
    if (hook()) hook()();
}

}  // namespace Game
