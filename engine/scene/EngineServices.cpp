/*
 * Keeps one pointer for the whole program, null at first: install swaps it and returns the old
 * one, installed reads it.
 */
#include "engine/scene/EngineServices.h"

namespace zen {

namespace {
EngineServices* gInstalled = nullptr;
}  // namespace

EngineServices* EngineServices::install(EngineServices* services) {
    EngineServices* previous = gInstalled;
    gInstalled = services;
    return previous;
}

EngineServices* EngineServices::installed() {
    return gInstalled;
}

}  // namespace zen
