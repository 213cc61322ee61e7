// The page layer that hook installation makes: next to the client library, in its "cef" folder, handed to the
// frame driver and the key forwarding.

#include <windows.h>

#include <atomic>
#include <memory>

#include "client/game/GameDE.h"
#include "client/runtime/PageLayerInstall.h"
#include "client/runtime/frame/CefPageFrames.h"
#include "client/runtime/frame/FrameDriver.h"
#include "client/runtime/input/InputCapture.h"
#include "shared/ModuleDirectory.h"

namespace qor::client {
namespace {

// Follows the newest layer, so a replaced layer is never reached through it.
std::atomic<CefWebLayer*> g_keyLayer{nullptr};

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

void InstallPageLayer(GameDE& game) {
  auto owned = std::make_unique<CefWebLayer>(GetModuleDirectory(ThisModule()) + L"\\cef");
  CefWebLayer* layer = owned.get();
  // The frame driver draws through the adapter; it lives as long as the process, like the layer slot.
  static std::unique_ptr<CefPageFrames> frames;
  SetPageLayer(nullptr);
  frames = std::make_unique<CefPageFrames>(*layer);
  g_keyLayer.store(layer);
  SetKeyForwarder(&ForwardKeyToWebLayer);
  SetPageLayer(frames.get());
  game.ReplaceWebLayer(std::move(owned));
}

void ForwardKeyToWebLayer(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (CefWebLayer* layer = g_keyLayer.load()) layer->ForwardKeyMessage(message, wParam, lParam);
}

}  // namespace qor::client
