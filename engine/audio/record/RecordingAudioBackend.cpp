// RecordingAudioBackend — the silent backend: ids and music state only.
#include "engine/audio/record/RecordingAudioBackend.h"

namespace zen {

void RecordingAudioBackend::playMusic(const std::string&, bool loop) {
    playing_ = true;
    paused_ = false;
    (void)loop;
}

unsigned RecordingAudioBackend::playEffect(const std::string&, bool loop, float, float, float) {
    const unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "invalid" to callers
    if (loop) active_.insert(id);
    return id;
}

}  // namespace zen
