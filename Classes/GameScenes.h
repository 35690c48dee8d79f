// GameScenes — where the scenes lead: one place that knows which scene class makes each screen.
#pragma once

namespace zen {
class Scene;
}

namespace GameScenes {
/// The first scene of a launch (the splash; the gameplay scene where menus are not in yet).
zen::Scene* firstScene();
/// The main menu.
zen::Scene* mainMenu();
/// The power-up shop.
zen::Scene* powerUpShop();
/// A fresh gameplay scene.
zen::Scene* game();
}  // namespace GameScenes
