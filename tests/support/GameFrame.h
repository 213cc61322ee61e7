#pragma once
// A frame as the game's compiled code has one: x64 unwind data and a handler of its own. Windows only.

#include <windows.h>

#include <atomic>

namespace qor::test {

inline constexpr DWORD kMsvcThrow = 0xE06D7363;  // the code of a C++ throw in the game's runtime

// Runs body(context) in such a frame. Its handler takes exceptions with the code `catches` (the frame then
// returns false) and passes every other one on, counting in g_gameFrameCleanups each time one unwinds through it.
bool RunInGameFrame(void (*body)(void*), void* context, DWORD catches = kMsvcThrow);

extern std::atomic<int> g_gameFrameCleanups;

}  // namespace qor::test
