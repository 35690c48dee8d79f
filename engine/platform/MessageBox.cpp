// MessageBox — records and logs each box, then hands it to the presenter (if one is installed).
#include "engine/platform/MessageBox.h"

#include "engine/base/Log.h"

namespace zen {

namespace {
struct MessageBoxState {
    std::vector<MessageBoxRecord> boxes;
    std::function<void(const MessageBoxRecord&)> presenter;
    std::function<void(const MessageBoxRecord&)> observer;
};

MessageBoxState& state() {
    // Never deleted, so boxes can still be shown while other static objects are destroyed at exit.
    static MessageBoxState* s = new MessageBoxState();
    return *s;
}
}  // namespace

void showMessageBox(const std::string& text, const std::string& title) {
    MessageBoxState& s = state();
    s.boxes.push_back({text, title});
    // A copy, because a callback that shows or clears boxes changes the vector and would leave a
    // reference into it dangling.
    const MessageBoxRecord box = s.boxes.back();
    ZLOG_INFO("MessageBox", "[%s] %s", title.c_str(), text.c_str());
    // Runs first, so a presenter the observer installs already gets this box.
    if (s.observer) s.observer(box);
    if (s.presenter) s.presenter(box);
}

// The reference is to the live list: later shows and clears change it.
const std::vector<MessageBoxRecord>& getMessageBoxes() {
    return state().boxes;
}

void clearMessageBoxes() {
    state().boxes.clear();
}

// Replaces the previous presenter; boxes already recorded are not replayed.
void setMessageBoxPresenter(std::function<void(const MessageBoxRecord&)> presenter) {
    state().presenter = std::move(presenter);
}

void setMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer) {
    state().observer = std::move(observer);
}

}  // namespace zen
