// GameScenes — where the scenes lead: one place that knows which scene class makes each screen.
#pragma once

namespace zen {
class Scene;
}

namespace GameScenes {
/// The first scene of a launch: the splash.
zen::Scene* firstScene();
/// The maker's splash, which leads to the main menu.
zen::Scene* splash();
/// The main menu.
zen::Scene* mainMenu();
/// The power-up shop.
zen::Scene* powerUpShop();
/// The equipment scene; shows balls or boards by the stored "equipmentType".
zen::Scene* equipment();
/// The settings scene.
zen::Scene* settings();
/// The credits.
zen::Scene* credits();
/// The global leaderboard (the local one without a score server).
zen::Scene* leaderboard();
/// A fresh gameplay scene.
zen::Scene* game();
}  // namespace GameScenes
