// Scene routing: the one place that knows which scene class makes each screen.
#include "GameScenes.h"

#include "Credit.h"
#include "EquipmentUpgrade.h"
#include "HelloWorldScene.h"
#include "Inventory.h"
#include "LeaderboardScene.h"
#include "MenuScene.h"
#include "Settings.h"
#include "Splash.h"
#include "engine/scene/Scene.h"

namespace GameScenes {
namespace {
// Screens made only of buttons: Left and Right move the keyboard focus there instead of steering.
zen::Scene* buttonScreen(zen::Scene* scene) {
    if (scene) scene->setKeyboardSteering(false);
    return scene;
}
}  // namespace

zen::Scene* firstScene() {
    return splash();
}
zen::Scene* splash() {
    return buttonScreen(Splash::createScene());
}
zen::Scene* mainMenu() {
    return buttonScreen(MenuScene::createScene());
}
zen::Scene* powerUpShop() {
    return buttonScreen(Inventory::createScene());
}
zen::Scene* equipment() {
    return buttonScreen(EquipmentUpgrade::createScene());
}
zen::Scene* settings() {
    return buttonScreen(Settings::createScene());
}
zen::Scene* credits() {
    return buttonScreen(Credit::createScene());
}
zen::Scene* leaderboard() {
    return buttonScreen(LeaderboardScene::createScene());
}
zen::Scene* game() {
    return HelloWorld::createScene();
}
}  // namespace GameScenes
