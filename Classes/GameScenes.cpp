// Scene routing. Menus that are not built yet lead back into a fresh game, so every button works.
#include "GameScenes.h"

#include "Credit.h"
#include "HelloWorldScene.h"
#include "MenuScene.h"
#include "Settings.h"
#include "Splash.h"

namespace GameScenes {
zen::Scene* firstScene() { return splash(); }
zen::Scene* splash() { return Splash::createScene(); }
zen::Scene* mainMenu() { return MenuScene::createScene(); }
zen::Scene* powerUpShop() { return game(); }
zen::Scene* equipment() { return game(); }
zen::Scene* settings() { return Settings::createScene(); }
zen::Scene* credits() { return Credit::createScene(); }
zen::Scene* game() { return HelloWorld::createScene(); }
}  // namespace GameScenes
