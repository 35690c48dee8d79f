// ReachabilityHelper — host calls for leaving the app and finding external storage.
#pragma once

#include <string>

class ReachabilityHelper {
public:
    static constexpr const char* kActivityClass = "org/zorvane/AppActivity";
    static constexpr const char* kMainActivityClass = "org/zorvane/MainActivity";
    /// Answer used when the host cannot tell where external storage is.
    static constexpr const char* kDefaultExternalPath = "/sdcard";

    /// Asks the host to close the app.
    static void closeAndroidApp();
    /// Root of the external storage; "/sdcard" when the host has no answer.
    static std::string getExternalPath();
};
