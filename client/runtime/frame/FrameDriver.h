#pragma once
// The client's work on every frame the game renders: the network session, the game bridge's per-frame work and
// the overlay. RenderOverlayFrame runs it inside the game's Present; with no overlay it still runs.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/game/IGame.h"
#include "client/net/NetClient.h"
#include "client/net/PresenceSink.h"
#include "client/net/ScriptListener.h"
#include "client/runtime/ClientOwners.h"
#include "client/runtime/ClientSettings.h"
#include "client/runtime/ConnectPacer.h"
#include "client/runtime/frame/PageFrameSource.h"

struct IDXGISwapChain;

namespace qor::client {

// Seconds since the previous overlay frame: 1/60 on the first, kept within [0.0001, 1].
class FrameClock {
 public:
  float NextDelta(int64_t nowNs);

 private:
  int64_t previousNs_ = 0;
};

struct FrameDriverOptions {
  std::function<int64_t()> steadyClock;  // ns; empty: std::chrono::steady_clock
  int64_t reconnectIntervalNs = 5'000'000'000;
  // The player's presence for the session; empty: Discord's.
  std::function<std::unique_ptr<PresenceSink>()> makePresence;
  NetClientOptions net;
};

class FrameDriver {
 public:
  // `cacheFolder`: where downloaded resources are kept. The session's objects go into `owners`.
  FrameDriver(IGame* game, ClientSettings settings, std::wstring cacheFolder, ClientOwners& owners,
              FrameDriverOptions options = {});

  void RunFrame();

 private:
  void StartSession();
  int64_t Now() const;

  IGame* game_;
  ClientSettings settings_;
  std::wstring cacheFolder_;
  ClientOwners& owners_;
  FrameDriverOptions options_;
  ConnectPacer pacer_;
};

// The frame callback handed to the game bridge's hook installation: one process-wide FrameDriver.
void OnFrame();

// The overlay frame around the frame callback, on the game's render thread before its Present.
void RenderOverlayFrame(IDXGISwapChain* swapChain, const std::function<void()>& frameCallback);

// The page layer that the overlay frame draws; null: no pages. Render thread only.
void SetPageLayer(PageFrameSource* pages);

#ifdef _WIN32
// Into ImGui's font atlas, once, by the overlay set-up.
void LoadOverlayFonts();
#endif

}  // namespace qor::client
