// Colour changes.
#pragma once

#include "engine/action/ActionBase.h"

namespace zen {

// Holds the end colour given at creation and the start colour read from the node on each start.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3 to_, from_;
};

}  // namespace zen
