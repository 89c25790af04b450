// State and hooks shared among the recording fake's own files. Tests use fake.h and fake_font.h;
// game code never includes this.
#pragma once

#include <string>

#include "platform/common/errors.h"
#include "platform/common/message_queue.h"
#include "platform/common/observer.h"
#include "platform/common/window.h"
#include "platform/win32.h"

// What an HWND points to: a window that is only its record. Destroyed windows are kept (dead),
// so that no later window gets the same handle within a test.
struct HWND__ : platform_common::WindowCore {
    bool alive = true;
};

namespace platform_fake {

using namespace platform_common;

// Each area starts afresh; fake::Reset calls them all.
void ResetClock();
void ResetWindows();
void ResetContexts();
void ResetGl();
void ResetFonts();
void ResetMidi();

// Told by the observer before the call does its work. A class about to be registered while
// registrations are to fail (window.cpp); an object about to be deleted (font.cpp).
void BeforeRegistration(const std::string& className);
void BeforeDeletion(HGDIOBJ object);

}  // namespace platform_fake
