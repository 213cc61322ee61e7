#include "client/runtime/overlay/Overlay.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>

#include "client/net/NetClient.h"
#include "client/runtime/overlay/StatusScreen.h"
#include "client/runtime/overlay/WorldText.h"
#include "client/scripts/ClientScripts.h"

namespace qor::client {
namespace {

// The status screen covers the game's pages and the scripts' windows, whichever took the focus last; the console
// and the chat lie above it, since the player needs them most while the connection is stuck.
void RaiseOverStatusScreen() {
  for (const char* name : {kStatusScreenWindow, ConsoleWindow::kWindowName, ChatWindow::kWindowName}) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    if (window != nullptr && window->Active) ImGui::BringWindowToDisplayFront(window);
  }
}

}  // namespace

Overlay::Overlay(OverlayOptions options)
    : options_(std::move(options)), banner_(options_.banner), chat_(options_.chat) {
  if (!options_.platform) options_.platform = MakeSystemOverlayPlatform();
  if (options_.webDomain.empty()) options_.webDomain = QOR_WEB_DOMAIN;
  if (options_.webSite.empty()) options_.webSite = QOR_WEB_SITE;
}

int64_t Overlay::Now() const {
  if (options_.steadyClock) return options_.steadyClock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Overlay::DrawStatus(const OverlayFrame& frame, int64_t now, bool joined) {
  StatusFacts facts;
  facts.singlePlayer = frame.net == nullptr;
  facts.joined = joined;
  facts.hiddenOnce = banner_.hiddenOnce();
  facts.serverHost = frame.serverHost;
  facts.port = frame.port;
  facts.notResponding = notConnectedSince_ != 0 && now - notConnectedSince_ > options_.banner.notRespondingNs;
  if (NetClient* net = frame.net) {
    facts.ready = net->ResourcesReady();
    facts.rejected = net->rejected();
    facts.rejectionText = net->rejectionText();
    facts.progress = net->LoadProgress();
  }
  const StatusText text = ChooseStatusText(facts);
  DrawLoadingScreen(text.title, text.detail, banner_.alpha(), text.progress, options_.webDomain);
}

void Overlay::DrawWorld(const OverlayFrame& frame) {
  NetClient* net = frame.net;
  WorldTextPass pass(*frame.game, net->world(), net->ownId(), ImGui::GetIO().DisplaySize, banner_.alpha());
  if (!pass.HasCamera()) return;
  net->ForEachNameplate(
      [&](uint16_t id, const std::string& name, float health) { pass.DrawNameplate(id, name, health); });
  for (const auto& [id, label] : net->serverLabels()) pass.DrawLabel(label);
  for (const auto& [id, label] : net->scriptLabels()) pass.DrawLabel(label);
}

void Overlay::Draw(const OverlayFrame& frame) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  const int64_t now = Now();
  const double dt = lastFrame_ != 0 ? static_cast<double>(now - lastFrame_) / 1e9 : 0.0;
  lastFrame_ = now;

  NetClient* net = frame.net;
  bool joined = true;
  if (net != nullptr) {
    const ConnectionState state = net->state();
    joined = state == ConnectionState::Joined;
    if (state == ConnectionState::Connected || joined) {
      notConnectedSince_ = 0;
    } else if (notConnectedSince_ == 0) {
      notConnectedSince_ = now;
    }
  } else {
    notConnectedSince_ = 0;
  }
  const bool inWorld = frame.game != nullptr && frame.game->IsLocalPlayerInWorld();
  const bool ready = net == nullptr || net->ResourcesReady();
  banner_.Step(now, inWorld && joined && ready, dt);
  if (banner_.alpha() > 0) DrawStatus(frame, now, joined);

  OverlayPlatform& platform = *options_.platform;
  const bool f11 = platform.KeyDown(kKeyF11);
  if (f11 && !f11Down_ && platform.ForegroundVisible()) console_.Toggle();
  f11Down_ = f11;
  if (console_.open()) console_.Draw();

  if (frame.scripts != nullptr) frame.scripts->TickScripts(console_.open() || chat_.open());
  const bool scriptsWantInput = frame.scripts != nullptr && frame.scripts->WantsInput();
  chat_.Draw(
      console_.open() || scriptsWantInput,
      [net](const std::string& text) {
        if (net != nullptr) net->SendChat(text);
      },
      platform);

  const bool captured = scriptsWantInput || console_.open() || chat_.open();
  if (frame.game != nullptr) frame.game->CaptureInput(captured);
  DrawBrandLine(1.0f - banner_.alpha(), captured, options_.webDomain, options_.webSite, platform);

  if (net != nullptr && frame.game != nullptr && banner_.alpha() < 1.0f) DrawWorld(frame);
  if (banner_.alpha() > 0) RaiseOverStatusScreen();
}

namespace {

Overlay& ProcessOverlay() {
  static Overlay overlay;
  return overlay;
}

}  // namespace

void DrawOverlay(const OverlayFrame& frame) { ProcessOverlay().Draw(frame); }

void PushChatLine(const std::string& text, uint32_t colour) { ProcessOverlay().PushChatLine(text, colour); }

}  // namespace qor::client
