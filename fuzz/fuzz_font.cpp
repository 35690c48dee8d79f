// Any bytes as a font file through the label: the label is made (or refused with a log line) and,
// when made, laid out and its letters drawn into the atlas.
#include "FuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"

ZORVANE_FUZZ_TARGET(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fresh name each time: a file found unusable is not read again under the same name.
    static unsigned long n = 0;
    const std::string name = "f" + std::to_string(n++) + ".ttf";
    fuzz::writeScratch(name, data, size);
    if (zen::Label* label =
            zen::Label::createWithTTF("You just earned 100000 coins of the day.\nÄé ✓", name, 30, zen::Size(300, 0))) {
        label->retain();
        label->setString("Daily Coins");
        label->release();
    }
    zen::AutoreleasePool::instance().drain();
    std::remove((fuzz::scratch() + "/" + name).c_str());
    return 0;
}
