// ReachabilityHelper — exitGame and getExternalPath over zen::HostBridge.
#include "ReachabilityHelper.h"

#include "engine/platform/HostBridge.h"

void ReachabilityHelper::closeAndroidApp() {
    zen::HostBridge::instance().callVoid(kActivityClass, "exitGame", "()V");
}

std::string ReachabilityHelper::getExternalPath() {
    // An unregistered method answers the empty string, like a missing one.
    std::string path =
        zen::HostBridge::instance().callString(kMainActivityClass, "getExternalPath", "()Ljava/lang/String;");
    return path.empty() ? kDefaultExternalPath : path;
}
