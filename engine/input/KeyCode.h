// Key codes the game sees. The device back key is 6 (Escape sends it on desktop, and Backspace
// does too unless a text field is typing: see InputRouter::attachTextInput).
#pragma once

namespace zen {

enum class KeyCode : int {
    None = 0,
    Back = 6,
    Menu = 15,
    Enter = 35,
    Backspace = 67,
    Tab = 61,
    Space = 59,
    Left = 26,
    Right = 27,
    Up = 28,
    Down = 29,
    A = 124,
    D = 127,
    F11 = 57,
    Other = 200,
};

}  // namespace zen
