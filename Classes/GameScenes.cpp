// Scene routing. Menus that are not built yet lead back into a fresh game, so every button works.
#include "GameScenes.h"

#include "EquipmentUpgrade.h"
#include "HelloWorldScene.h"
#include "Inventory.h"

namespace GameScenes {
zen::Scene* firstScene() { return splash(); }
zen::Scene* splash() { return game(); }
zen::Scene* mainMenu() { return game(); }
zen::Scene* powerUpShop() { return Inventory::createScene(); }
zen::Scene* equipment() { return EquipmentUpgrade::createScene(); }
zen::Scene* settings() { return game(); }
zen::Scene* credits() { return game(); }
zen::Scene* game() { return HelloWorld::createScene(); }
}  // namespace GameScenes
