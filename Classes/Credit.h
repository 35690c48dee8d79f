// Credit — two credit pictures over the menu background, and the way back to the settings.
#pragma once

#include "engine/scene/Scene.h"

class Credit : public zen::Layer {
public:
    static zen::Scene* createScene();
    static Credit* create();

    bool init() override;

    /// Back button and back key: the settings scene.
    virtual void goToSettingsScene();
};
