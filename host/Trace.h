// Trace — JSON lines of what the game asked of the platform (--trace): every audio call, message
// box, host-bridge call and scene change, each with the frame it happened in (0 = during launch).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace zen {
class Scene;
}

namespace host {

class Trace {
public:
    ~Trace();
    /// Opens the file and starts observing the audio engine, message boxes and the host bridge.
    /// `frame` tells the current frame number. False (logged) when the file cannot be written.
    bool open(const std::string& path, std::function<long()> frame);
    /// Stops observing and closes the file.
    /// Closes the file; false when any line could not be written (a full disk), said once.
    bool close();
    /// Notes the running scene; writes a line when it differs from the last one seen (`force`: always).
    void checkScene(bool force);
    /// One raw JSON object as a line (tests and other observers).
    void writeLine(const std::string& json);

private:
    long frameNow() const { return frame_ ? frame_() : 0; }
    void observeStore();
    void observeAudio();
    void observeMessageBoxes();
    void observeHostCalls();

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;  // a line did not reach the file
    std::function<long()> frame_;
    const zen::Scene* lastScene_ = nullptr;
};

}  // namespace host
