// The stand-in game's world, Lua and C++ runtime, in a library of its own so that the program's own code stays
// below the game offsets that its image section covers. Its start-up fills the image before any other library
// of the process runs code.

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "StandinIntro.h"
#include "standin/game/image/StandinGame.h"

namespace {

qor::standin::StandinGame* g_game = nullptr;
// With QOR_STANDIN_INTRO=1 the game starts with its logo videos and menu, and the player never picks a new game.
std::atomic<qor::standin::StandinIntro*> g_intro{nullptr};
HANDLE g_calls = INVALID_HANDLE_VALUE;

void WriteCall(const std::string& line) {
  if (g_calls == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(g_calls, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void OpenCallLog() {
  wchar_t path[MAX_PATH + 32];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  std::wstring file(path, n);
  file = file.substr(0, file.find_last_of(L'\\') + 1) + L"standin_calls.log";
  g_calls = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

unsigned ReadNumber(const wchar_t* name, unsigned fallback) {
  wchar_t value[32];
  const DWORD n = GetEnvironmentVariableW(name, value, 32);
  if (n == 0 || n >= 32) return fallback;
  return static_cast<unsigned>(_wtoi(value));
}

}  // namespace

// The game's logic thread: start-up, then one tick per frame; the player picks "new game" after a while.
extern "C" __declspec(dllexport) void StandinWorldRun(void) {
  if (g_game == nullptr) return;
  const unsigned tickMs = ReadNumber(L"QOR_STANDIN_TICK_MS", 16);
  const unsigned newGameTick = ReadNumber(L"QOR_STANDIN_NEW_GAME_TICK", 20);
  const bool intro = ReadNumber(L"QOR_STANDIN_INTRO", 0) != 0;
  const unsigned videoTicks = ReadNumber(L"QOR_STANDIN_VIDEO_TICKS", 120);
  std::thread([tickMs, newGameTick, intro, videoTicks] {
    g_game->Boot();
    if (intro) g_intro.store(new qor::standin::StandinIntro(*g_game, videoTicks));
    for (unsigned tick = 0;; ++tick) {
      if (qor::standin::StandinIntro* screens = g_intro.load()) {
        screens->Tick();
      } else if (tick == newGameTick) {
        g_game->Log("the player picks a new game");
        g_game->StartNewGame();
      }
      g_game->LogicTick();
      Sleep(tickMs);
    }
  }).detach();
}

// A key that reached the game's window.
extern "C" __declspec(dllexport) void StandinWorldKeyDown(void) {
  if (qor::standin::StandinIntro* screens = g_intro.load()) screens->KeyDown();
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  OpenCallLog();
  qor::standin::StandinOptions options;
  options.writeHeaders = false;
  options.loadingTicks = 10;
  options.joeActivatesAfter = 30;
  options.humans = static_cast<int>(ReadNumber(L"QOR_STANDIN_HUMANS", static_cast<unsigned>(options.humans)));
  options.modelObjects =
      static_cast<int>(ReadNumber(L"QOR_STANDIN_MODEL_OBJECTS", static_cast<unsigned>(options.modelObjects)));
  // Props the server can place copies of: a bench and a lamp near where the free ride starts.
  options.props = {{0x8a3c55d00e17b2f4ull, {-1490.f, 305.f, 1.f}}, {0x00000000000000c7ull, {-1480.f, 310.f, 1.f}}};
  // The calls go to standin_calls.log; a long run must not keep them all in memory too.
  options.keepCallLog = false;
  g_game = new qor::standin::StandinGame(reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr)), options);
  g_game->SetLogSink(&WriteCall);
  g_game->Log("image ready");
  return TRUE;
}
