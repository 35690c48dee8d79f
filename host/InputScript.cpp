// InputScript — parsing and injecting scripted input.
#include "host/InputScript.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/input/InputRouter.h"

namespace host {

// Turns a text script into a list of events and replays them into the input router by frame
// number. load reads a file and hands its text to parse, which replaces the old list and, at the
// first bad line, empties it and reports that line. inject is then meant to be called once per
// frame, at its start. Events stay in file order, so those of the same frame fire in the order
// they were written.
bool InputScript::parse(const std::string& text, std::string& error) {
    events_.clear();
    // A byte-order mark some editors put at the start of a UTF-8 file is not part of the first line.
    const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream lines(bom ? text.substr(3) : text);
    std::string line;
    // The number goes up for blank and comment lines too, so it matches what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Counting '\r' as blank lets files with Windows line endings pass: an empty line there
        // still holds a '\r'. A '#' starts a comment only as the first visible character.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        InputEvent e;
        std::string word;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + " (\"" + line + "\")";
            events_.clear();
            return false;
        };
        if (!(in >> e.frame) || e.frame < 1) return bad("a frame number of 1 or more comes first");
        if (!(in >> word)) return bad("an event follows the frame");
        if (word == "key") {
            std::string dir, name;
            if (!(in >> dir >> name) || (dir != "down" && dir != "up")) return bad("expected key down|up NAME");
            e.kind = dir == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.key = zen::keyCodeFromName(name);
            // The name lookup answers None for a name it does not know, so a misspelt key stops
            // the parse here and not unnoticed during the run. Pad buttons and axes use Other in
            // the same way.
            if (e.key == zen::KeyCode::None) return bad("unknown key " + name);
        } else if (word == "pad") {
            std::string what, name;
            if (!(in >> what >> name)) return bad("expected pad down|up BUTTON or pad axis AXIS VALUE");
            if (what == "down" || what == "up") {
                e.kind = what == "down" ? InputEvent::Kind::PadDown : InputEvent::Kind::PadUp;
                e.button = zen::padButtonFromName(name);
                if (e.button == zen::PadButton::Other) return bad("unknown pad button " + name);
            } else if (what == "axis") {
                e.kind = InputEvent::Kind::PadAxis;
                e.axis = zen::padAxisFromName(name);
                if (e.axis == zen::PadAxis::Other) return bad("unknown pad axis " + name);
                if (!(in >> e.value) || e.value < -1 || e.value > 1) return bad("an axis value from -1 to 1 follows");
            } else {
                return bad("expected pad down|up BUTTON or pad axis AXIS VALUE");
            }
        } else if (word == "down" || word == "move" || word == "up") {
            e.kind = word == "down"   ? InputEvent::Kind::TouchDown
                     : word == "move" ? InputEvent::Kind::TouchMove
                                      : InputEvent::Kind::TouchUp;
            if (!(in >> e.id >> e.point.x >> e.point.y)) return bad("expected " + word + " ID X Y");
        } else {
            return bad("unknown event " + word);
        }
        std::string extra;
        // Leftover words are an error, so a comment cannot follow an event on its line: "5 key
        // down left # go" fails with "unexpected #".
        if (in >> extra) return bad("unexpected " + extra);
        events_.push_back(e);
    }
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::error_code ec;
    // Checked first because opening a folder as a file can succeed on Linux and fail only on
    // reading. With the error code nothing is thrown, and a missing path falls through to the open
    // below.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder, not an input script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Tests the file stream and not the text stream: an empty file sets the fail bit on text
    // alone, and is accepted as a script without events.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!parse(text.str(), error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

void InputScript::inject(long frame, zen::InputRouter& router) const {
    for (const InputEvent& e : events_) {
        // The whole list is scanned on each call, so the script's frames need not be in ascending
        // order. Nothing records what was sent: a frame number that is skipped loses its events,
        // and one passed twice sends them twice.
        if (e.frame != frame) continue;
        switch (e.kind) {
            case InputEvent::Kind::TouchDown:
                router.touchDownAt(e.id, e.point);
                break;
            case InputEvent::Kind::TouchMove:
                router.touchMoveTo(e.id, e.point);
                break;
            case InputEvent::Kind::TouchUp:
                router.touchUpAt(e.id, e.point);
                break;
            case InputEvent::Kind::KeyDown:
                router.keyEvent(e.key, true);
                break;
            case InputEvent::Kind::PadDown:
            case InputEvent::Kind::PadUp:
                // Press and release share this branch; the kind decides which of the two the
                // router is told.
                router.padButton(e.button, e.kind == InputEvent::Kind::PadDown);
                break;
            case InputEvent::Kind::PadAxis:
                router.padAxis(e.axis, e.value);
                break;
            case InputEvent::Kind::KeyUp:
                router.keyEvent(e.key, false);
                break;
        }
    }
}

}  // namespace host
