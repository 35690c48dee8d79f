// MainThreadQueue — functions posted from any thread, run on the main thread once per frame.
#include "engine/base/MainThreadQueue.h"

namespace zen {

MainThreadQueue& MainThreadQueue::instance() {
    // Never destroyed: worker threads may still post while static destructors run at exit.
    static MainThreadQueue* queue = new MainThreadQueue();
    return *queue;
}

void MainThreadQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

size_t MainThreadQueue::drain() {
    // Run outside the lock: the functions may post again (that work waits for the next drain).
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
    return work.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void MainThreadQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(queue_);
    }
    // Captured state is destroyed here, outside the lock.
}

}  // namespace zen
