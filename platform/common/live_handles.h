// Handles that point at objects a layer owns through std::unique_ptr: a handle is looked up
// among the live objects before anything is read through it, so a null, stale or foreign handle
// is never followed.
#pragma once

#include <memory>
#include <vector>

// The live object the handle points at, or null.
template <typename T>
T* FindLive(const std::vector<std::unique_ptr<T>>& live, const void* handle) {
    if (handle == nullptr) return nullptr;
    for (const auto& object : live) {
        if (object.get() == handle) return object.get();
    }
    return nullptr;
}

// Frees the object the handle points at, if it is live.
template <typename T>
void EraseLive(std::vector<std::unique_ptr<T>>& live, const void* handle) {
    std::erase_if(live, [&](const std::unique_ptr<T>& object) { return object.get() == handle; });
}
