// SpriteFrame and SpriteFrameCache — frames of sprite sheets (docs/sprite-sheet-format.md).
#include "engine/render/SpriteFrame.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/base/FramePhases.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PropertyList.h"

namespace zen {

// Keeps the pixel values as given. The point getters divide by the texture's content scale on each
// call, so a later setContentScale() also changes what existing frames report.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectPixels, bool rotated, const Vec2& offsetPixels,
                                 const Size& originalSizePixels) {
    if (!texture) return nullptr;
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rectPixels;
    frame->rotated_ = rotated;
    frame->offset_ = offsetPixels;
    frame->original_ = originalSizePixels;
    return autoreleased(frame);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    return create(texture, Rect(0, 0, w, h), false, Vec2(), Size(w, h));
}

// The header only forward-declares Texture2D; here the type is complete, so the RefPtr member can
// release it.
SpriteFrame::~SpriteFrame() = default;

// At content scale 2, a pixel rect at (10, 20) of 64 × 32 gives (5, 10) of 32 × 16 points. A
// rotated frame still reports its unrotated size.
Rect SpriteFrame::getRect() const {
    const float s = texture_->getContentScale();
    return Rect(rect_.origin / s, rect_.size / s);
}

Vec2 SpriteFrame::getOffset() const {
    return offset_ / texture_->getContentScale();
}

Size SpriteFrame::getOriginalSize() const {
    return original_ / texture_->getContentScale();
}

// --- SpriteFrameCache -----------------------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::instance() {
    // Allocated on the first call and never deleted, so no static destructor releases frames at
    // exit.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return *cache;
}

namespace {

// Keeps the trailing slash, so a file name can be appended directly: "ui/icons.plist" gives "ui/",
// a bare name gives "".
std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Only a dot after the last slash counts: "a.b.plist" becomes "a.b", while "v1.2/icons" stays
// whole.
std::string withoutExtension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    const auto slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

bool isNumber(const PlistValue& v) {
    if (v.isNull() || v.isDict() || v.isArray()) return false;
    const std::string text = v.asString();
    // Needed because strtod on an empty text leaves `end` at the terminator, which would pass the
    // test below as a number.
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The whole text must have been read: "12" passes, "12px" stops at the p and fails.
    return end && *end == '\0';
}

}  // namespace

// The sheet is recorded under the name passed here, not its full path, so removal and
// isSheetLoaded() need the same string. A sheet marked incomplete gets past the first check and is
// read again.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    if (isSheetLoaded(sheet)) return;
    const phases::Scope timed(phases::Phase::Sheets);
    const std::string fullPath = FileUtils::instance().fullPathForFilename(sheet);
    if (fullPath.empty()) {
        ZLOG_ERROR("SpriteFrameCache", "sheet '%s' not found", sheet.c_str());
        return;
    }
    const PlistValue root = readPropertyListFile(fullPath);
    if (root.isNull()) return;  // the reader logged what was wrong
    if (!root.isDict() || !root["frames"].isDict()) {
        ZLOG_ERROR("SpriteFrameCache", "sheet '%s' is malformed: no frames dictionary", sheet.c_str());
        return;
    }
    std::string picture = root["picture"].asString();
    if (picture.empty()) {
        // With no picture named, the file that was found decides: "ui/icons.plist" leads to
        // "icons.png" in the same directory.
        const auto slash = fullPath.find_last_of('/');
        picture = withoutExtension(fullPath.substr(slash == std::string::npos ? 0 : slash + 1)) + ".png";
    }
    // The picture sits beside the sheet that was found.
    Texture2D* texture = TextureCache::instance().addImage(directoryOf(fullPath) + picture);
    if (!texture) return;  // the texture cache logged it
    addFramesFromPlist(sheet, root, texture);
}

// The sheet's "picture" entry is not read here. The regions are checked against the given
// texture's pixel size, and a pointScale in the sheet changes that texture's content scale.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture) {
    if (isSheetLoaded(sheet)) return;
    const phases::Scope timed(phases::Phase::Sheets);
    if (!texture) {
        ZLOG_ERROR("SpriteFrameCache", "sheet '%s': no texture given", sheet.c_str());
        return;
    }
    const std::string fullPath = FileUtils::instance().fullPathForFilename(sheet);
    if (fullPath.empty()) {
        ZLOG_ERROR("SpriteFrameCache", "sheet '%s' not found", sheet.c_str());
        return;
    }
    const PlistValue root = readPropertyListFile(fullPath);
    if (root.isNull()) return;
    if (!root.isDict() || !root["frames"].isDict()) {
        ZLOG_ERROR("SpriteFrameCache", "sheet '%s' is malformed: no frames dictionary", sheet.c_str());
        return;
    }
    addFramesFromPlist(sheet, root, texture);
}

// Works in two passes: the first only fills `parsed`, the second registers. Every failure returns
// during the first, before the texture's scale or the cache has changed. `texture` must not be
// null; both callers check it.
bool SpriteFrameCache::addFramesFromPlist(const std::string& sheet, const PlistValue& root, Texture2D* texture) {
    struct Parsed {
        std::string name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    std::vector<Parsed> parsed;
    const int texW = texture->getPixelsWide(), texH = texture->getPixelsHigh();
    for (const auto& entry : root["frames"].asDict()) {
        const std::string& name = entry.first;  // a plain reference: lambdas below capture it
        const PlistValue& f = entry.second;
        const auto bad = [&](const char* what) {
            ZLOG_ERROR("SpriteFrameCache", "sheet '%s' is malformed: frame '%s' %s", sheet.c_str(), name.c_str(), what);
            return false;
        };
        if (!f.isDict()) return bad("is not a dictionary");
        for (const char* key : {"x", "y", "width", "height"}) {
            if (!isNumber(f[key])) return bad("lacks a numeric x, y, width or height");
        }
        const int x = f["x"].asInt(), y = f["y"].asInt(), w = f["width"].asInt(), h = f["height"].asInt();
        const bool rotated = f.has("rotated") && f["rotated"].asBool();
        // Without trim entries the original equals the region and the offset comes out as (0, 0).
        const int trimLeft = f.has("trimLeft") ? f["trimLeft"].asInt() : 0;
        const int trimTop = f.has("trimTop") ? f["trimTop"].asInt() : 0;
        const int ow = f.has("originalWidth") ? f["originalWidth"].asInt() : w;
        const int oh = f.has("originalHeight") ? f["originalHeight"].asInt() : h;
        // Has to precede the subtractions below: with positive sizes they cannot overflow.
        if (w <= 0 || h <= 0 || x < 0 || y < 0) return bad("has an empty or negative region");
        // A rotated 30 × 50 frame occupies 50 × 30 in the sheet, so in a picture 256 wide its x
        // may be at most 206.
        const int storedW = rotated ? h : w, storedH = rotated ? w : h;
        // Compared as differences: a sum of two sizes from the file may not fit an int.
        if (x > texW - storedW || y > texH - storedH) return bad("lies outside the picture");
        if (ow < w || oh < h || trimLeft < 0 || trimTop < 0 || trimLeft > ow - w || trimTop > oh - h) {
            return bad("has a trim box outside its original size");
        }
        // The y term is flipped because trimTop counts down from the top. A 60 × 40 region trimmed
        // 10 left and 30 top from 100 × 80 gives x = 10 + 30 - 50 = -10 and y = 40 - (30 + 20) =
        // -10: left of and below the centre.
        const Vec2 offset(trimLeft + w / 2.0f - ow / 2.0f, oh / 2.0f - (trimTop + h / 2.0f));
        parsed.push_back(
            Parsed{name, Rect(float(x), float(y), float(w), float(h)), rotated, offset, Size(float(ow), float(oh))});
    }
    const PlistValue& pointScale = root["pointScale"];
    if (!pointScale.isNull()) {
        const float s = pointScale.asFloat();
        // The point getters divide by this scale, so zero and negative values are refused and the
        // texture keeps the one it had.
        if (s > 0) {
            texture->setContentScale(s);
        } else {
            ZLOG_WARN("SpriteFrameCache", "sheet '%s': ignoring pointScale '%s'", sheet.c_str(),
                      pointScale.asString().c_str());
        }
    }
    std::vector<std::string> names;
    names.reserve(parsed.size());
    for (const Parsed& p : parsed) {
        SpriteFrame* frame = SpriteFrame::create(texture, p.rect, p.rotated, p.offset, p.original);
        addSpriteFrame(frame, p.name);
        names.push_back(p.name);
    }
    // Tested before sheets_[sheet] creates the key. An incomplete sheet loaded again is still
    // listed, so it keeps its place in the order.
    if (!sheets_.count(sheet)) sheetOrder_.push_back(sheet);
    sheets_[sheet] = std::move(names);
    incomplete_.erase(sheet);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet) {
    auto it = sheets_.find(sheet);
    if (it == sheets_.end()) return;
    const phases::Scope timed(phases::Phase::Sheets);
    for (const std::string& name : it->second) {
        auto f = frames_.find(name);
        // A name may be gone already when another sheet listing it was removed first.
        if (f == frames_.end()) continue;
        frames_.erase(f);
    }
    sheets_.erase(it);
    incomplete_.erase(sheet);
    sheetOrder_.erase(std::remove(sheetOrder_.begin(), sheetOrder_.end(), sheet), sheetOrder_.end());
}

// The first name sticks: a frame registered again under a second name is found by both, but
// getName() still returns the first.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    if (frame->getName().empty()) frame->setName(name);
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

// Leaves the sheets' name lists alone; the caller has to prune them.
void SpriteFrameCache::forgetFrame(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    frames_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    std::set<std::string> dropped;
    for (const auto& [name, frame] : frames_) {
        // A count of 1 is the map's own reference. Names are collected first because erasing
        // inside this loop would invalidate its iterator.
        if (frame->getReferenceCount() == 1) dropped.insert(name);
    }
    if (dropped.empty()) return;
    for (const std::string& name : dropped) forgetFrame(name);
    // Sizes before pruning show which sheets lost frames: one going from 5 names to 3 is marked
    // incomplete, one still at 5 is not.
    std::map<std::string, size_t> before;
    for (const auto& [sheet, names] : sheets_) before[sheet] = names.size();
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        auto& names = it->second;
        names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return dropped.count(n); }),
                    names.end());
        if (names.empty()) {
            // Every frame of the sheet is gone: loading it again must really load it.
            sheetOrder_.erase(std::remove(sheetOrder_.begin(), sheetOrder_.end(), it->first), sheetOrder_.end());
            incomplete_.erase(it->first);
            // Erasing destroys the key, so the removals that use it->first come before it.
            it = sheets_.erase(it);
        } else {
            // Some frames are still shown: the sheet stays listed, but loading it again must
            // bring the dropped frames back.
            if (names.size() < before[it->first]) incomplete_.insert(it->first);
            ++it;
        }
    }
}

// The sheet records must go along with the frames, or isSheetLoaded() would stay true and the next
// load would return early.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
    incomplete_.clear();
    sheetOrder_.clear();
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const {
    return sheets_.count(sheet) != 0 && !incomplete_.count(sheet);
}

// Includes incomplete sheets, for which isSheetLoaded() is false. The copy lets a caller remove
// sheets while looping over it.
std::vector<std::string> SpriteFrameCache::getLoadedSheets() const {
    return sheetOrder_;
}

}  // namespace zen
