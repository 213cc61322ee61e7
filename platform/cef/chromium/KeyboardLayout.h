#pragma once
// What a printable key types in the keyboard layout in use (the calling thread's on Windows; a US layout
// elsewhere).

#include <string>

namespace cef_chromium {

struct PrintedKey {
  std::string text;   // UTF-8; empty when the key types nothing with these modifiers
  bool dead = false;  // the key only changes the character typed next
};

PrintedKey PrintedByKey(int virtualKey, int scanCode, bool shift, bool altGraph, bool capsLock);

}  // namespace cef_chromium
