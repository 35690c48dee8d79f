// MessageBox — the platform's non-blocking message box (text and title).
// On desktop the presenter draws an overlay above the scene, dismissed by a click or a key;
// headless runs record and log it. Every box is recorded whichever presenter shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zen {

struct MessageBoxRecord {
    std::string text, title;
};

/// Shows a message box; returns at once.
void showMessageBox(const std::string& text, const std::string& title);
/// Every box shown since the last clear.
const std::vector<MessageBoxRecord>& getMessageBoxes();
void clearMessageBoxes();
/// The presenter that displays boxes (the desktop overlay); none = log only.
void setMessageBoxPresenter(std::function<void(const MessageBoxRecord&)> presenter);
/// Sees every box as it is shown, whatever the presenter (traces). Empty function clears it.
void setMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer);

}  // namespace zen
