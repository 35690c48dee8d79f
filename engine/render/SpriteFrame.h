// SpriteFrame — a named region of a texture, possibly trimmed and rotated inside its sheet;
// SpriteFrameCache — frames by name, loaded from sheet files (see docs/sprite-sheet-format.md).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace zen {

class PlistValue;
class Texture2D;

class SpriteFrame : public Ref {
public:
    /// `rectPixels`: the stored region in the texture, origin at the picture's top-left corner, y
    /// down (for a rotated frame, its size is the
    /// unrotated width × height; the stored region occupies height × width, turned 90° clockwise).
    /// `offsetPixels`: centre of the trimmed region minus centre of the original, y up.
    /// `originalSizePixels`: the untrimmed picture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectPixels, bool rotated, const Vec2& offsetPixels,
                               const Size& originalSizePixels);
    /// The whole texture, untrimmed.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    /// Both factories hold the texture and return an autoreleased frame (null for a null texture).
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRectInPixels() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offset_; }
    const Size& getOriginalSizeInPixels() const { return original_; }
    /// The same in points (pixels / the texture's content scale).
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;
    /// Name under which it was registered (for dumps); empty when none.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size original_;
    std::string name_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    /// Loads a sheet: the property list `sheet` plus the picture it names (or the sheet's name with
    /// ".png"). Missing or malformed: one log line, nothing added. Loading a sheet again is a no-op.
    void addSpriteFramesWithFile(const std::string& sheet);
    /// Same with an already-loaded texture (async theme loads).
    void addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture);
    /// Forgets the frames the sheet registered.
    void removeSpriteFramesFromFile(const std::string& sheet);
    /// Registers a frame under a name (replaces any frame of that name).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// Null when unknown (no log: callers decide).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// Drops frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    bool isSheetLoaded(const std::string& sheet) const;
    size_t getFrameCount() const { return frames_.size(); }
    /// Sheets loaded now, in load order.
    std::vector<std::string> getLoadedSheets() const;

private:
    SpriteFrameCache() = default;
    /// Validates the whole sheet first, so a bad entry adds nothing.
    bool addFramesFromPlist(const std::string& sheet, const PlistValue& root, Texture2D* texture);
    void forgetFrame(const std::string& name);
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::vector<std::string>> sheets_;  // sheet → frame names
    std::vector<std::string> sheetOrder_;
    std::set<std::string> incomplete_;  // sheets that lost unused frames and must load again
};

}  // namespace zen
