// GameContactListener — forwards begin/end contact events to HelloWorld.
#include "GameContactListener.h"

#include "HelloWorldScene.h"

void GameContactListener::BeginContact(b2Contact* contact) {
    if (scene_) scene_->BeginContact(contact);
}

void GameContactListener::EndContact(b2Contact* contact) {
    if (scene_) scene_->EndContact(contact);
}
