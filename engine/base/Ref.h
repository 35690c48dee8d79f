// Ref — intrusive reference counting for engine objects.
//
// Every node, action, texture and sprite frame is a Ref. A new object starts with a count of 1
// held by its creator; `create()` factories hand the object to the autorelease pool, which drops
// that first reference at the end of the frame unless someone retained it (a parent adding a
// child, a runner running an action). Whatever owns a Ref holds it in a RefPtr (or a container of
// them); a plain pointer only observes an object something else owns. Only this header and Ref.cpp
// count references by hand (scripts/check-ownership.py).
#pragma once

#include <cstdint>
#include <type_traits>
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

/// Keeps an object alive until the autorelease pool next drains, whoever else lets go of it meanwhile
/// (a node removing itself from inside its own update).
inline void keepUntilFrameEnd(Ref* object) {
    if (!object) return;
    object->retain();
    object->autorelease();
}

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
    /// From a RefPtr of a derived class.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.p_) {
        o.p_ = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) { std::swap(p_, o.p_); }
    friend void swap(RefPtr& a, RefPtr& b) { a.swap(b); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    template <class U>
    friend class RefPtr;
    template <class U>
    friend RefPtr<U> adoptRef(U* object);
    T* p_ = nullptr;
};

/// Takes over the reference a new object starts with (no retain): `adoptRef(new T(...))`.
template <class T>
RefPtr<T> adoptRef(T* object) {
    RefPtr<T> held;
    held.p_ = object;
    return held;
}

/// Shortcut used by `create()` factories: autoreleases a freshly made object and returns it.
template <class T>
T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

/// Gives the autorelease pool a reference of its own to a held object and returns it: a factory
/// that adopted its new object hands it out this way once it is ready.
template <class T>
T* autoreleased(const RefPtr<T>& held) {
    keepUntilFrameEnd(held.get());
    return held.get();
}

}  // namespace zen
