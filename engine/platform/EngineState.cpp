// EngineState — resets the engine's process-wide services.
#include "engine/platform/EngineState.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Math.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace zen {

// Puts the shared engine services back to their starting state. The director resets first because
// it runs the scenes' exit and cleanup code, which can still reach the settings store and audio;
// the call logs are emptied later, dropping whatever that code recorded.
void resetEngineState() {
    Director::getInstance()->reset();
    SettingsStore::instance().close();
    AudioEngine::instance().shutdown();
    AudioEngine::instance().clearCalls();
    clearMessageBoxes();
    HostBridge::instance().clearCalls();
    FileUtils::instance().setSearchPaths({});
    GLView::setDefaultOptions(ViewOptions());
    GLView::setGLContextAttrs(GLContextAttrs());
    restartEngineRandom();
}

}  // namespace zen
