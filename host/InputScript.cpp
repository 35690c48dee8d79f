// InputScript — parsing and injecting scripted input.
#include "host/InputScript.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>

#include "engine/input/InputRouter.h"

namespace host {

namespace {
// The start of outside text for an error message: at most `kShown` bytes, control bytes (and the
// quote and backslash) as \xNN, so a message never carries terminal codes or a whole huge line.
std::string quoteStart(const std::string& line, size_t kShown = 60) {
    // The limit counts input bytes, so 60 control bytes can grow to 240 characters of output. A
    // tab comes out as \x09. Bytes from 0x80 up pass through to keep UTF-8 readable; as a signed
    // char they would be negative and fall under the 0x20 test, hence the unsigned copy.
    std::string out;
    for (size_t i = 0; i < line.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return line.size() > kShown ? out + "..." : out;
}

// A double-quoted string with \" and \\ escapes: typed text, as the router takes it.
bool readQuoted(std::istream& in, std::string& out, std::string& why) {
    // Set in advance because it serves both a missing opening quote and a missing closing one; the
    // other failures overwrite it.
    why = "expected text \"TYPED\"";
    char c = 0;
    // The >> operator skips the blanks before the opening quote, while get() in the loop keeps
    // those inside the text.
    if (!(in >> c) || c != '"') return false;
    out.clear();
    while (in.get(c)) {
        if (c == '"') {
            if (out.empty() || out.size() > zen::InputRouter::kMaxTextBytes || !zen::isPrintableUtf8(out)) {
                why = "typed text is 1 to " + std::to_string(zen::InputRouter::kMaxTextBytes) +
                      " bytes of UTF-8 without control characters";
                return false;
            }
            return true;
        }
        // On a backslash, the condition itself reads the next character into `c`, so the push
        // below stores the escaped character and the backslash is dropped. For a\"b the quote is
        // stored and does not end the text. A backslash at the end of the line fails here too.
        if (c == '\\' && (!in.get(c) || (c != '"' && c != '\\'))) {
            why = "only \\\" and \\\\ are escapes in typed text";
            return false;
        }
        out.push_back(c);
    }
    return false;  // no closing quote
}
}  // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
    // Both lists are emptied first and byFrame_ is filled only at the very end, so after a failed
    // parse inject() finds nothing to send.
    events_.clear();
    byFrame_.clear();
    // A byte-order mark some editors put at the start of a UTF-8 file is not part of the first line.
    const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream lines(bom ? text.substr(3) : text);
    std::string line;
    // The counter sits in the loop header so that blank lines and comments, which leave by
    // `continue`, are counted too and messages give the number an editor shows. Treating \r as
    // blank makes the empty lines of a CRLF file count as empty.
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        InputEvent e;
        std::string word;
        // Returns false so that each failing check can report and leave in one statement. Events
        // from earlier lines are dropped as well: a script is taken whole or not at all.
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + quoteStart(why, 120) + " (\"" + quoteStart(line) + "\")";
            events_.clear();
            return false;
        };
        if (line.size() > kMaxLineBytes)
            return bad("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        // Extraction also fails on a number too large for the type. "12.5 down" reads 12 here and
        // leaves ".5" as the event word, which is then refused as unknown.
        if (!(in >> e.frame) || e.frame < 1) return bad("a frame number of 1 or more comes first");
        if (!(in >> word)) return bad("an event follows the frame");
        if (word == "key") {
            std::string dir, name;
            if (!(in >> dir >> name) || (dir != "down" && dir != "up")) return bad("expected key down|up NAME");
            e.kind = dir == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            e.key = zen::keyCodeFromName(name);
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
                // The value is read after the axis name has been accepted, so a wrong name is
                // reported before a wrong value. Both ends of the range are allowed.
                if (!(in >> e.value) || e.value < -1 || e.value > 1) return bad("an axis value from -1 to 1 follows");
            } else {
                return bad("expected pad down|up BUTTON or pad axis AXIS VALUE");
            }
        } else if (word == "text") {
            e.kind = InputEvent::Kind::Text;
            std::string why;
            if (!readQuoted(in, e.text, why)) return bad(why);
        } else if (word == "down" || word == "move" || word == "up") {
            e.kind = word == "down"   ? InputEvent::Kind::TouchDown
                     : word == "move" ? InputEvent::Kind::TouchMove
                                      : InputEvent::Kind::TouchUp;
            if (!(in >> e.id >> e.point.x >> e.point.y)) return bad("expected " + word + " ID X Y");
        } else {
            return bad("unknown event " + word);
        }
        // Anything left on the line is an error, so "7 down 1 10 20 30" is refused for its last
        // number and not silently shortened. A trailing \r is whitespace and does not count.
        std::string extra;
        if (in >> extra) return bad("unexpected " + extra);
        events_.push_back(e);
    }
    // events_ stays in file order and this index gives the order by frame. The sort must be stable
    // so that events of one frame keep their order in the file, such as a down before its up.
    // Frames 5, 2, 5 give the index 1, 0, 2.
    byFrame_.resize(events_.size());
    for (size_t i = 0; i < byFrame_.size(); ++i) byFrame_[i] = i;
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [this](size_t a, size_t b) { return events_[a].frame < events_[b].frame; });
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::error_code ec;
    // On some systems a folder opens as a stream and fails only when read, so it is caught first
    // for a clearer message. If the check itself fails it answers false, and the open below
    // reports the problem.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + " is a folder, not an input script";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // Read in pieces up to the limit: a device without end (/dev/zero) or a huge file is refused
    // before it fills the memory.
    std::string text;
    char chunk[1 << 16];
    // The last piece is usually short, which makes read() fail although bytes arrived, so gcount
    // decides whether there is still something to append. A file of 70000 bytes comes as 65536,
    // then 4464, then nothing.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) {
            error = path + " is larger than " + std::to_string(kMaxFileBytes >> 20) +
                    " MB; an input script may be at most that";
            return false;
        }
    }
    // The loop ends in the same way at the end of the file and on a read error; only bad() tells
    // them apart, so half a file is not parsed as a whole script.
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (!parse(text, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}

// Finds the frame's first event by binary search and keeps no position between calls, so frames
// may be asked for in any order, and asking twice sends the same events twice. Frames without
// events send nothing. lower_bound depends on the sorting done at the end of parse().
void InputScript::inject(long frame, zen::InputRouter& router) const {
    auto first = std::lower_bound(byFrame_.begin(), byFrame_.end(), frame,
                                  [this](size_t i, long f) { return events_[i].frame < f; });
    for (auto it = first; it != byFrame_.end() && events_[*it].frame == frame; ++it) {
        const InputEvent& e = events_[*it];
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
            // Press and release share one call, and the event's kind supplies the pressed flag.
            case InputEvent::Kind::PadDown:
            case InputEvent::Kind::PadUp:
                router.padButton(e.button, e.kind == InputEvent::Kind::PadDown);
                break;
            case InputEvent::Kind::PadAxis:
                router.padAxis(e.axis, e.value);
                break;
            case InputEvent::Kind::KeyUp:
                router.keyEvent(e.key, false);
                break;
            case InputEvent::Kind::Text:
                router.text(e.text);
                break;
        }
    }
}

}  // namespace host
