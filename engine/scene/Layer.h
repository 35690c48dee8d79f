// Layer — a full-screen node that game scenes derive from.
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace zen {

/// A full-screen node that game scenes derive from. Content size = the visible size; anchor (0, 0).
/// Subclasses do their construction in init(); create<T>() calls it and discards the layer on failure.
class Layer : public Node {
public:
    static Layer* create();
    /// Sets the content size to the visible size. Returns false when construction failed.
    virtual bool init();

    /// Makes a T, runs its init(), autoreleases it; null (and the object destroyed) when init fails.
    template <class T>
    static T* createLayer() {
        RefPtr<T> layer = adoptRef(new T());
        if (!layer->init()) return nullptr;
        return autoreleased(layer);
    }

protected:
    Layer();
};

}  // namespace zen
