// A shared library the layer loads while it needs it and lets go after: FreeType and fontconfig
// for the atlases, libpng for the icon. Linked, their code and data would stay resident for the
// whole game; loaded and closed again, they leave when the game no longer needs them.
#pragma once

#include <dlfcn.h>

#include <string>

namespace platform_linux {

class Library {
public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        Close();
    }

    // Loads the library by its soname; false, with the loader's reason in Error(), if it cannot.
    bool Open(const char* soname) {
        if (handle_ != nullptr) return true;
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            const char* reason = dlerror();
            error_ = reason != nullptr ? reason : soname;
        }
        return handle_ != nullptr;
    }

    // Sets `call` to the named function of the open library; false, with the reason, if missing.
    template <typename Function>
    bool Find(const char* name, Function& call) {
        call = handle_ != nullptr ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
        if (call == nullptr) error_ = std::string(name) + " is missing from the library";
        return call != nullptr;
    }

    void Close() {
        if (handle_ != nullptr) dlclose(handle_);
        handle_ = nullptr;
    }

    // Leaves the library loaded for the rest of the process (for the program's end: the exit
    // unmaps it, and what the library still holds stays reachable for a leak checker).
    void Keep() {
        handle_ = nullptr;
    }

    bool IsOpen() const {
        return handle_ != nullptr;
    }

    const std::string& Error() const {
        return error_;
    }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace platform_linux
