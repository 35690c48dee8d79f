// Ref — intrusive reference counting for engine objects.
//
// Every node, action, texture and sprite frame is a Ref. A new object starts with a count of 1
// held by its creator; `create()` factories hand the object to the autorelease pool, which drops
// that first reference at the end of the frame unless someone retained it (a parent adding a
// child, a runner running an action). Game code keeps plain pointers to objects that something
// else owns, and RefPtr where it must own one itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zen {

/// Base of every reference-counted engine object. Not thread-safe: main thread only.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Adds one owner.
    void retain() { ++refCount_; }
    /// Drops one owner; deletes the object when none is left.
    void release();
    /// Hands the creator's reference to the frame's autorelease pool; returns this.
    Ref* autorelease();
    /// Number of owners, including a pending autorelease.
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

/// Drops the references handed over with autorelease() once per frame (and at shutdown).
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { objects_.push_back(object); }
    /// Releases every object added so far. Objects autoreleased while draining wait for the next call.
    void drain();
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

/// Owning smart pointer for Refs: retains on copy/assign, releases on reset/destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // implicit: stands in for T*
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

/// Shortcut used by `create()` factories: autoreleases a freshly made object and returns it.
template <class T>
T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

}  // namespace zen
