// Course items and contacts for the contact, reward and power-up tests: items are placed on the
// scroll layer the way the course places them, with real bodies in the scene's world, and contacts
// are made by moving the ball and letting the world update its contacts without moving anything.
#pragma once

#include <box2d/box2d.h>

#include <string>

#include "GB2ShapeCache-x.h"
#include "GameplayFixture.h"
#include "HelloWorldScene.h"
#include "engine/particle/ParticleSystem.h"

namespace rewards_test {

constexpr float kPtm = 32.0f;

/// Whether a node is still a child of the scroll layer. Compares pointers only, so it is safe for an
/// item the game has already removed and freed.
inline bool onScrollLayer(const HelloWorld* g, const zen::Node* node) {
    for (const zen::Node* child : g->scrollLayer->getChildren())
        if (child == node) return true;
    return false;
}

enum class Shape { Box, Circle, File };

/// A course item: a frame sprite named `name` on the scroll layer at a screen point, with a static
/// body there. Box: a box of the picture (sensor or not); Circle: a circle of half the picture's
/// width; File: the fixtures of `shapeName` from `shapeFile`.
inline zen::Sprite* addItem(HelloWorld* g, const char* frame, const char* name, zen::Vec2 screen,
                            Shape shape = Shape::Box, bool sensor = true, const char* shapeFile = nullptr,
                            const char* shapeName = nullptr) {
    zen::Sprite* item = MenuHelpers::frameSprite(frame);
    item->setName(name);
    g->addToScrollLayer(item, 1, screen);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(screen.x / kPtm, screen.y / kPtm);
    b2Body* body = g->world->CreateBody(&def);
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(item);
    item->setUserData(body);
    const zen::Size size = item->getBoundingBox().size;
    if (shape == Shape::File) {
        GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(shapeFile);
        GB2ShapeCache::sharedGB2ShapeCache()->addFixturesToBody(body, shapeName);
    } else if (shape == Shape::Circle) {
        b2CircleShape circle;
        circle.m_radius = std::max(size.width, 32.0f) / 2 / kPtm;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.isSensor = sensor;
        body->CreateFixture(&fd);
    } else {
        b2PolygonShape box;
        box.SetAsBox(std::max(size.width, 32.0f) / 2 / kPtm, std::max(size.height, 32.0f) / 2 / kPtm);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = sensor;
        body->CreateFixture(&fd);
    }
    return item;
}

inline b2Body* bodyOf(zen::Node* item) {
    return static_cast<b2Body*>(item->getUserData());
}

/// Lets the world bring its contacts up to date without moving anything: begin and end events
/// reach the scene's rules through its contact listener.
inline void updateContacts(HelloWorld* g) {
    g->world->Step(0, 0, 0);
}

/// Takes the ball off whatever it touches (high on the left, nothing there) and ends those contacts.
inline void ballAway(HelloWorld* g) {
    g->ballBody->SetAwake(true);
    g->ballBody->SetTransform(b2Vec2(4, 1400 / kPtm), 0);
    updateContacts(g);
    g->contactSoundClock += 1.0f;  // away for a while: its next touch is a new one
}

/// Puts the ball's centre at a screen point (points) and starts the contacts that makes.
inline void ballTo(HelloWorld* g, zen::Vec2 screen) {
    g->ballBody->SetAwake(true);
    g->ballBody->SetTransform(b2Vec2(screen.x / kPtm, screen.y / kPtm), 0);
    updateContacts(g);
}

/// Ball radius in metres, as the ball body has it.
inline float ballRadius(HelloWorld* g) {
    return g->ballBody->GetFixtureList()->GetShape()->m_radius;
}

/// Effects the scene shows that were made from `file` (compared by their settings).
inline std::vector<zen::ParticleSystem*> effectsFrom(HelloWorld* g, const std::string& file) {
    zen::EmitterConfig want;
    std::vector<zen::ParticleSystem*> out;
    if (!zen::ParticleSystem::loadConfig(file, want)) return out;
    for (zen::Node* child : g->getChildren()) {
        auto* p = dynamic_cast<zen::ParticleSystem*>(child);
        if (!p) continue;
        const zen::EmitterConfig& c = p->getConfig();
        if (c.texture == want.texture && c.maxParticles == want.maxParticles && c.life == want.life &&
            c.duration == want.duration && c.speed == want.speed && c.startSize == want.startSize &&
            c.angle == want.angle && c.gravity.x == want.gravity.x && c.gravity.y == want.gravity.y)
            out.push_back(p);
    }
    return out;
}

/// True while the world still holds this body.
inline bool inWorld(HelloWorld* g, b2Body* body) {
    for (b2Body* b = g->world->GetBodyList(); b; b = b->GetNext())
        if (b == body) return true;
    return false;
}

/// Number of the scene's children that are particle effects.
inline int effectCount(HelloWorld* g) {
    int n = 0;
    for (zen::Node* child : g->getChildren()) n += dynamic_cast<zen::ParticleSystem*>(child) != nullptr;
    return n;
}

}  // namespace rewards_test
