// CommandLine — option parsing for the desktop binary.
#include "host/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/storage/SettingsStore.h"

namespace host {

namespace {

// The game keeps several screen-sized buffers (frame, blur, snapshots): beyond this side they take
// gigabytes, and many GL drivers refuse the surface outright.
constexpr long kMinWindowSide = 16;
// Bounds the buffer sizes that --window can ask for, and keeps both sides well within int, so the
// narrowing casts in takeCheckedValue lose nothing.
constexpr long kMaxWindowSide = 8192;

// Created on first use and never deleted, so code that runs during static initialisation or
// shutdown can still read the options.
Options& globalOptions() {
    static Options* o = new Options();
    return *o;
}

// Succeeds only when strtol consumed the whole text, so "12px" and "" are refused, and errno
// catches numbers beyond a long. `out` is written only on success, which lets callers keep a
// default. Leading spaces and a plus sign pass, since strtol takes them.
bool parseLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// Follows the same whole-text rule as parseLong. strtod also understands "inf" and "nan", which
// isfinite turns away, so range checks on the result never meet a NaN that would compare false on
// both sides.
bool parseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Stricter than parseLong: one optional sign, then digits only, with no leading space. A lone "-"
// leaves no digit to check and is not a number.
bool isIntegerLiteral(const std::string& t) {
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// N:M or N:M:K, all whole numbers, 1 <= N, M = 0 (no end) or M >= N, K >= 1.
bool parseFrameRange(const std::string& text, FrameCapture& out) {
    std::vector<std::string> parts;
    // The loop pushes the pieces before each colon and the line after it pushes the rest, so
    // "100:400:5" gives three parts and "7" gives one, which is refused. An empty piece, as in
    // "5:", later fails in parseLong.
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    if (parts.size() < 2 || parts.size() > 3) return false;
    long first = 0, last = 0, step = 1;
    if (!parseLong(parts[0], first) || !parseLong(parts[1], last)) return false;
    if (parts.size() == 3 && !parseLong(parts[2], step)) return false;
    if (first < 1 || last < 0 || (last != 0 && last < first) || step < 1) return false;
    // Written only after every check has passed, and `dir` is left alone, so --frames-dir and
    // --frame-range can come in either order. A step of at least 1 also keeps the remainder in
    // FrameCapture::wants from dividing by zero.
    out.first = first;
    out.last = last;
    out.step = step;
    return true;
}

}  // namespace

bool isScoresUrl(const std::string& url) {
    const size_t scheme = url.rfind("http://", 0) == 0 ? 7 : url.rfind("https://", 0) == 0 ? 8 : 0;
    if (scheme == 0 || url.size() == scheme || url.size() > 200) return false;
    for (size_t i = scheme; i < url.size(); ++i) {
        // isalnum is undefined for negative values, so bytes above 127 must become unsigned first.
        // Characters such as @, ?, # and % are outside the accepted set, which rules out user
        // names, queries and escapes.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']' && c != '/') return false;
    }
    return true;
}

// Needs a non-empty `dir`, since back() has no meaning on an empty string; check enabled() or
// wants() first. Six digits is a minimum width: frame 42 gives frame-000042.png, and frame 1234567
// keeps all seven digits. The buffer has room for the longest 64-bit long.
std::string FrameCapture::fileFor(long frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return dir + (dir.back() == '/' ? "" : "/") + name;
}

SettingValue parseSettingValue(const std::string& text) {
    // Integers are tried first, so "12" becomes an int and "+7" becomes 7, while "2147483648" is
    // one past INT_MAX and stays a string. "1.5" becomes a float, but "1e3" has no dot and stays a
    // string.
    if (isIntegerLiteral(text)) {
        long v = 0;
        if (parseLong(text, v) && v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
        return text;  // too big for the store's integers: kept as written
    }
    double d = 0;
    // Beyond a float's range it would be stored as infinity: kept as written, like a too-big integer.
    if (text.find('.') != std::string::npos && parseDouble(text, d) && std::fabs(d) <= FLT_MAX)
        return static_cast<float>(d);
    return text;
}

namespace {

// Options without a value; false when `arg` is none of them.
bool takeSwitch(const std::string& arg, Options& o) {
    // --headless only sets a flag here; parseCommandLine applies its effect on the backend and the
    // audio once all options are read.
    if (arg == "--help" || arg == "-h")
        o.help = true;
    else if (arg == "--headless")
        o.headless = true;
    else if (arg == "--fullscreen")
        o.app.view.fullscreen = true;
    else if (arg == "--demo-ads")
        o.demoAds = true;
    else if (arg == "--leaderboard")
        o.printLeaderboard = true;
    else
        return false;
    return true;
}

// Options whose value is a file, a folder or a name kept as written: where it goes and what the
// option needs (for the message when it is missing); null when `arg` is none of them.
std::string* textOption(const std::string& arg, Options& o, const char*& needs) {
    struct Text {
        const char* name;
        const char* needs;
        std::string* field;
    };
    // Built on each call because the pointers lead into the caller's `o`. The caller writes
    // through the returned pointer, so a new text option needs just one more row here. `needs` is
    // set only on a match.
    const Text texts[] = {
        {"--data-dir", "a folder", &o.app.dataDir},
        {"--input", "a file", &o.inputFile},
        {"--dump", "a file", &o.dumpFile},
        {"--trace", "a file", &o.traceFile},
        {"--screenshot", "a file", &o.screenshotFile},
        {"--frames-dir", "a folder", &o.frameCapture.dir},
        {"--replay-out", "a file", &o.replayOut},
        {"--scene", "a scene name", &o.startScene},
    };
    for (const Text& t : texts) {
        if (arg == t.name) {
            needs = t.needs;
            return t.field;
        }
    }
    return nullptr;
}

// Options whose value is checked: the message when `v` (null: missing) does not do; "" when taken.
std::string takeCheckedValue(const std::string& arg, const std::string* v, Options& o) {
    // `v` is null when the option was the last argument, so each branch tests it before use. The
    // names here and in isCheckedValueOption must agree: one missing there is reported as unknown,
    // and one missing here would swallow its value and return success.
    if (arg == "--frames") {
        long n = 0;
        if (!v || !parseLong(*v, n) || n < 1) return "--frames needs a count of frames (1 or more)";
        o.app.maxFrames = n;
    } else if (arg == "--dt") {
        double dt = 0;
        if (!v || !parseDouble(*v, dt) || dt <= 0 || dt > 10)
            return "--dt needs seconds per frame, above 0 and at most 10";
        o.app.fixedDt = dt;
    } else if (arg == "--window") {
        long w = 0, h = 0;
        // A missing value gives npos just like a missing 'x', so the test below stops before it
        // dereferences a null `v`. For "1024x768" the 'x' is at 4, which leaves "1024" and "768";
        // a second 'x' would make the height fail in parseLong.
        const size_t x = v ? v->find('x') : std::string::npos;
        if (x == std::string::npos || !parseLong(v->substr(0, x), w) || !parseLong(v->substr(x + 1), h))
            return "--window needs WIDTHxHEIGHT in pixels, e.g. 1024x768";
        if (w < kMinWindowSide || h < kMinWindowSide || w > kMaxWindowSide || h > kMaxWindowSide)
            return "--window " + *v + " is out of range: each side from " + std::to_string(kMinWindowSide) + " to " +
                   std::to_string(kMaxWindowSide) + " pixels";
        o.app.view.frameWidth = static_cast<int>(w);
        o.app.view.frameHeight = static_cast<int>(h);
    } else if (arg == "--set") {
        // The first '=' splits, so "a=b=c" stores "b=c" under "a". "a=" is accepted and stores an
        // empty string, while "=b" has no key and is refused.
        const size_t eq = v ? v->find('=') : std::string::npos;
        if (eq == std::string::npos || eq == 0) return "--set needs KEY=VALUE";
        o.settings.push_back({v->substr(0, eq), parseSettingValue(v->substr(eq + 1))});
    } else if (arg == "--frame-range") {
        if (!v || !parseFrameRange(*v, o.frameCapture))
            return "--frame-range needs FIRST:LAST or FIRST:LAST:EVERY, e.g. 100:400:5 (LAST 0 = no end)";
    } else if (arg == "--scores-url") {
        if (v) o.scoresUrl = *v;
        if (!v || !isScoresUrl(o.scoresUrl)) return "--scores-url needs http://HOST[:PORT] or https://HOST[:PORT]";
    }
    return "";
}

bool isCheckedValueOption(const std::string& arg) {
    for (const char* name : {"--frames", "--dt", "--window", "--set", "--frame-range", "--scores-url"})
        if (arg == name) return true;
    return false;
}

}  // namespace

ParseResult parseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    Options& o = result.options;
    // Returns a copy of the result with the options read so far, so callers must test ok() before
    // they use any of them.
    auto fail = [&](const std::string& message) {
        result.error = message;
        return result;
    };
    bool rangeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value uses the next argument whatever it looks like: "--dump
        // --headless" names a file "--headless" and does not switch to headless mode.
        const bool hasValue = i + 1 < argc;
        const char* needs = nullptr;
        if (takeSwitch(arg, o)) continue;
        if (std::string* field = textOption(arg, o, needs)) {
            // The increment makes the loop skip the value it has just used. An empty value is
            // reported like a missing one, because empty means "off" or "default" for these
            // fields.
            if (hasValue) *field = argv[++i];
            if (!hasValue || field->empty()) return fail(arg + " needs " + needs);
            continue;
        }
        if (!isCheckedValueOption(arg)) {
            result.unknownOption = true;
            return fail("unknown option " + arg);
        }
        rangeGiven = rangeGiven || arg == "--frame-range";
        const std::string value = hasValue ? argv[++i] : "";
        // Passing null rather than the empty string keeps "no argument left" distinct from an
        // argument that is present but empty.
        const std::string error = takeCheckedValue(arg, hasValue ? &value : nullptr, o);
        if (!error.empty()) return fail(error);
    }
    // Checked after the loop because --frames-dir may come later than --frame-range. The flag is
    // needed because a range equal to the defaults, such as 1:0:1, leaves no trace in the capture
    // itself.
    if (rangeGiven && !o.frameCapture.enabled()) return fail("--frame-range needs --frames-dir for the pictures");
    if (o.headless) {
        o.app.view.backend = "offscreen";
        o.app.recordAudio = true;
    }
    return result;
}

namespace {

// "a, b, c" broken into lines of at most `width` characters, each starting with `indent`.
std::string wrappedList(const std::vector<std::string>& names, const std::string& indent, size_t width) {
    std::string out, line;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string item = names[i] + (i + 1 < names.size() ? "," : "");
        if (!line.empty() && indent.size() + line.size() + 1 + item.size() > width) {
            out += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    if (!line.empty()) out += indent + line + "\n";
    return out;
}

}  // namespace

// The scene names go through wrappedList, which ends each of its lines with a newline and gives
// nothing for an empty list, so the options after --scene begin on their own line either way.
std::string usage(const std::string& program, const std::vector<std::string>& startScenes) {
    std::ostringstream out;
    out << "Usage: " << program << " [options]\n"
        << "\n"
        << "  --headless           no window and no sound device (offscreen GL, recorded audio)\n"
        << "  --frames N           quit after N frames (1 or more)\n"
        << "  --dt S               every frame advances the game by S seconds (default: the real clock)\n"
        << "  --window WxH         frame size in pixels (default 1024x768, each side 16 to 8192)\n"
        << "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles)\n"
        << "  --data-dir DIR       where progress is kept (default $XDG_DATA_HOME/zorvane,\n"
        << "                       or ~/.local/share/zorvane)\n"
        << "  --set KEY=VALUE      store a setting before launch: 12 is an integer, 1.5 a float,\n"
        << "                       anything else a string\n"
        << "  --input FILE         scripted input, one event a line:\n"
        << "                         FRAME down|move|up ID X Y   (a touch, in design points)\n"
        << "                         FRAME key down|up NAME      (left, right, a, d, back, space...)\n"
        << "                       each happens at the start of that frame (the first frame is 1)\n"
        << "  --dump FILE          at exit, write the scene's node tree and every setting as JSON\n"
        << "  --trace FILE         write sounds, message boxes, host calls and scene changes as JSON lines\n"
        << "  --screenshot FILE    save the last frame as a PNG\n"
        << "  --frames-dir DIR     save frames as DIR/frame-NNNNNN.png (NNNNNN: the frame number);\n"
        << "                       every frame unless --frame-range says which\n"
        << "  --frame-range N:M:K  with --frames-dir: every K-th frame from frame N to frame M\n"
        << "                       (both included; :K may be left out for every frame, M 0 = no end)\n"
        << "  --replay-out FILE    write the replay of the last finished game to FILE\n"
        << "  --scores-url URL     send finished games to this score server (kept for later runs)\n"
        << "  --scene NAME         start in another scene instead of the splash:\n"
        << wrappedList(startScenes, "                         ", 80)
        << "  --demo-ads           the video-ad stand-in always has an ad ready\n"
        << "  --leaderboard        print the local leaderboard and exit\n"
        << "  --help               this text\n";
    return out.str();
}

const Options& options() {
    return globalOptions();
}
// Assigns into the one shared object, so references obtained earlier from options() see the new
// values.
void setOptions(const Options& o) {
    globalOptions() = o;
}

void storeSetting(const Setting& s) {
    zen::SettingsStore& store = zen::SettingsStore::instance();
    // get_if picks the setter by the type parseSettingValue chose. The string case is last, so
    // std::get there meets the one alternative left.
    if (const int* i = std::get_if<int>(&s.value))
        store.setIntegerForKey(s.key, *i);
    else if (const float* f = std::get_if<float>(&s.value))
        store.setFloatForKey(s.key, *f);
    else
        store.setStringForKey(s.key, std::get<std::string>(s.value));
}

}  // namespace host
