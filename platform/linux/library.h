// A shared library the layer loads when it needs it: FreeType and fontconfig for the atlases, let
// go after (linked, their code and data would stay resident for the whole game), and FluidSynth
// once the first frame is on screen (linked, it and the libraries it brings would be loaded
// before the game's main).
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

    // How the library's calls are found: in the library alone, or (Scope::Global) as a linked
    // library's are, so that a library preloaded before it may wrap them.
    enum class Scope { Local, Global };

    // Loads the library by its soname; false, with the loader's reason in Error(), if it cannot.
    bool Open(const char* soname, Scope scope = Scope::Local) {
        if (handle_ != nullptr) return true;
        global_ = scope == Scope::Global;
        handle_ = dlopen(soname, RTLD_NOW | (global_ ? RTLD_GLOBAL : RTLD_LOCAL));
        if (handle_ == nullptr) {
            const char* reason = dlerror();
            error_ = reason != nullptr ? reason : soname;
        }
        return handle_ != nullptr;
    }

    // Sets `call` to the named function of the open library; false, with the reason, if missing.
    template <typename Function>
    bool Find(const char* name, Function& call) {
        void* found = handle_ == nullptr ? nullptr : dlsym(global_ ? RTLD_DEFAULT : handle_, name);
        call = reinterpret_cast<Function>(found);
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
    bool global_ = false;
    std::string error_;
};

}  // namespace platform_linux
