// The course layout file (MagicWall.json) and the stock file (inventory.json) through the game's
// loader, then every count and entry the scene reads from them.
#include <cmath>
#include <memory>

#include "FuzzSupport.h"
#include "HelloWorldScene.h"
#include "rapidjson/document.h"

// Each input is written to one scratch file, loaded back as a document, and read by key family:
// walls and rings, Tezz items, hit conditions, boards. Counts taken from the document bound the
// inner loops, so its own numbers decide how many entry keys are built and looked up. Needs no GL
// context.
ZORVANE_FUZZ_TARGET(false)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The name can repeat because writeScratch truncates: no bytes of a longer earlier input
    // remain.
    fuzz::writeScratch("f.json", data, size);
    const std::unique_ptr<rapidjson::Document> owned = HelloWorld::loadJsonDocument("f.json");
    // Borrowed from owned, which must outlive the reads below.
    const rapidjson::Document* doc = owned.get();
    using zen::formatString;
    long long sink = 0;
    for (int k = 1; k <= 9; ++k) {
        const int walls = HelloWorld::layoutCount(doc, formatString("Wall%d_Count", k),
                                                  [k](int i) { return formatString("Wall%d_%d_X", k, i); });
        for (int i = 1; i <= walls; ++i) {
            sink += HelloWorld::jsonInt(doc, formatString("Wall%d_%d_Y", k, i));
            const float angle = HelloWorld::jsonFloat(doc, formatString("Wall%d_%d_Angle", k, i));
            if (!std::isfinite(angle)) std::abort();  // it becomes a body's angle
            // Adds 0 or 1, not the angle: a finite 1e30 does not fit a long long, and converting
            // it back would be undefined.
            sink += angle != 0;
        }
        sink += HelloWorld::jsonInt(doc, formatString("Ring%d_X", k));
    }
    for (int k = 1; k <= 5; ++k) {
        const int items = HelloWorld::layoutCount(doc, formatString("Tezz%d_Count", k),
                                                  [k](int i) { return formatString("Tezz%d_%d_Type", k, i); });
        for (int i = 1; i <= items; ++i)
            sink += HelloWorld::jsonString(doc, formatString("Tezz%d_%d_Type", k, i)).size();
    }
    for (int c = 1; c <= 11; ++c) {
        // Two levels: for c = 4, v = 2 the entry key HitCondition4_2_Count is itself the count key
        // of the next level, whose first entry is HitCondition4_2_1_Type.
        const int variants = HelloWorld::layoutCount(doc, formatString("HitCondition%d_Count", c), [c](int v) {
            return formatString("HitCondition%d_%d_Count", c, v);
        });
        for (int v = 1; v <= variants; ++v) {
            const int n = HelloWorld::layoutCount(doc, formatString("HitCondition%d_%d_Count", c, v), [c, v](int i) {
                return formatString("HitCondition%d_%d_%d_Type", c, v, i);
            });
            for (int i = 1; i <= n; ++i)
                sink += HelloWorld::jsonInt(doc, formatString("HitCondition%d_%d_%d_Value", c, v, i));
        }
    }
    for (int b = 1; b <= 11; ++b) {
        const float factor = HelloWorld::jsonFloat(doc, formatString("Board_%d_RotationFactor", b));
        if (!std::isfinite(factor)) std::abort();
        sink += factor != 0;
        sink += HelloWorld::jsonInt(doc, formatString("Board_%d_InitialDistanceFactor", b));
    }
    // Both arms return 0; the comparison just gives sink a use.
    return sink == 42 ? 0 : 0;
}
