#include "client/runtime/frame/FrameDriver.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>
#include <utility>

#include "client/runtime/DiscordPresenceSink.h"
#include "client/runtime/overlay/Overlay.h"
#include "client/scripts/ClientScripts.h"
#include "shared/Log.h"

namespace qor::client {

float FrameClock::NextDelta(int64_t nowNs) {
  double delta = 1.0 / 60.0;
  if (previousNs_ != 0) delta = static_cast<double>(nowNs - previousNs_) / 1e9;
  previousNs_ = nowNs;
  return static_cast<float>(std::clamp(delta, 0.0001, 1.0));
}

FrameDriver::FrameDriver(IGame* game, ClientSettings settings, std::wstring cacheFolder, ClientOwners& owners,
                         FrameDriverOptions options)
    : game_(game),
      settings_(std::move(settings)),
      cacheFolder_(std::move(cacheFolder)),
      owners_(owners),
      options_(std::move(options)),
      pacer_(options_.reconnectIntervalNs) {}

int64_t FrameDriver::Now() const {
  if (options_.steadyClock) return options_.steadyClock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FrameDriver::StartSession() {
  std::ostringstream thread;
  thread << std::this_thread::get_id();
  LogFormat("[client] first frame rendered on thread {}, starting multiplayer session", thread.str());
  // The listener goes before the network client that holds it, so the old pair is dropped in that order.
  owners_.net.reset();
  if (!owners_.presence) {
    owners_.presence = options_.makePresence ? options_.makePresence() : std::make_unique<DiscordPresenceSink>();
  }
  owners_.net = std::make_unique<NetClient>(game_, settings_.playerName, owners_.presence.get(), options_.net);
  owners_.scripts = std::make_unique<ClientScripts>(game_, owners_.net.get());
  owners_.net->SetListener(owners_.scripts.get());
  owners_.net->SetCacheFolder(cacheFolder_);
  owners_.net->SetChatSink([](const std::string& text, uint32_t colour) { PushChatLine(text, colour); });
}

void FrameDriver::RunFrame() {
  if (!settings_.serverHost.empty() && owners_.net == nullptr) StartSession();
  if (game_ != nullptr) game_->OnRenderFrame();
  if (NetClient* net = owners_.net.get()) {
    // The pace counts attempts, not failures: a refused connect still waits out the interval.
    if (net->state() == ConnectionState::Idle && pacer_.Due(Now())) net->Connect(settings_.serverHost, settings_.port);
    net->Service();
  }
  // Outside a joined session nobody takes what the game queues for the server; it would grow for as long as the
  // game runs.
  if (game_ != nullptr && (owners_.net == nullptr || owners_.net->state() != ConnectionState::Joined))
    DropLocalGameEvents(*game_);
  DrawOverlay(OverlayFrame{game_, owners_.net.get(), owners_.scripts.get(), settings_.serverHost, settings_.port});
}

}  // namespace qor::client
