// The overlay frame inside the game's Present: set-up on first use, ImGui's frame around the frame callback,
// the pages, and the drawing onto back buffer 0.

#include <d3d11.h>
#include <dxgi.h>
#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <windows.h>

#include <memory>

#include "client/runtime/frame/FrameDriver.h"
#include "client/runtime/frame/PageTextures.h"
#include "client/runtime/input/InputCapture.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

// Render-thread state, kept for the life of the process.
ID3D11Device* g_device = nullptr;
ID3D11DeviceContext* g_context = nullptr;
bool g_unavailable = false;
bool g_viewFailureLogged = false;
FrameClock g_clock;
std::unique_ptr<PageTextures> g_pageTextures;
PageFrameSource* g_pageLayer = nullptr;

int64_t PerformanceCounterNs() {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  const int64_t f = frequency.QuadPart;
  return now.QuadPart / f * 1'000'000'000 + now.QuadPart % f * 1'000'000'000 / f;
}

void RunCallback(const std::function<void()>& frameCallback) {
  // A throwing callback must not leave an ImGui frame half done.
  try {
    if (frameCallback) frameCallback();
  } catch (...) {
  }
}

void GiveUp() {
  if (g_context != nullptr) g_context->Release();
  if (g_device != nullptr) g_device->Release();
  g_context = nullptr;
  g_device = nullptr;
  g_unavailable = true;
  Log("[d3d11] overlay unavailable");
}

// False when the overlay cannot be drawn, now or ever.
bool SetUp(IDXGISwapChain* swapChain) {
  if (g_device != nullptr) return true;
  if (g_unavailable) return false;
  if (FAILED(swapChain->GetDevice(__uuidof(ID3D11Device), reinterpret_cast<void**>(&g_device))) ||
      g_device == nullptr) {
    g_device = nullptr;
    GiveUp();
    return false;
  }
  g_device->GetImmediateContext(&g_context);
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  LoadOverlayFonts();
  if (!ImGui_ImplDX11_Init(g_device, g_context)) {
    ImGui::DestroyContext();
    GiveUp();
    return false;
  }
  g_pageTextures = std::make_unique<PageTextures>(g_device);
  Log("[d3d11] overlay ready");
  return true;
}

void DrawOntoBackBuffer(IDXGISwapChain* swapChain) {
  ID3D11Texture2D* backBuffer = nullptr;
  if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&backBuffer))) ||
      backBuffer == nullptr) {
    return;
  }
  ID3D11RenderTargetView* view = nullptr;
  const HRESULT made = g_device->CreateRenderTargetView(backBuffer, nullptr, &view);
  backBuffer->Release();
  if (FAILED(made) || view == nullptr) {
    if (!g_viewFailureLogged) {
      g_viewFailureLogged = true;
      LogFormat("[d3d11] can't draw the overlay: render target view failed ({:08X})", static_cast<uint32_t>(made));
    }
    return;
  }
  g_context->OMSetRenderTargets(1, &view, nullptr);
  ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
  view->Release();
}

}  // namespace

void SetPageLayer(PageFrameSource* pages) { g_pageLayer = pages; }

void RenderOverlayFrame(IDXGISwapChain* swapChain, const std::function<void()>& frameCallback) {
  if (swapChain == nullptr || !SetUp(swapChain)) {
    RunCallback(frameCallback);
    return;
  }
  DXGI_SWAP_CHAIN_DESC desc{};
  swapChain->GetDesc(&desc);
  AttachWindowProc(desc.OutputWindow);
  FeedInputToImGui();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(desc.BufferDesc.Width), static_cast<float>(desc.BufferDesc.Height));
  io.DeltaTime = g_clock.NextDelta(PerformanceCounterNs());

  ImGui_ImplDX11_NewFrame();
  ImGui::NewFrame();
  RunCallback(frameCallback);
  g_pageTextures->DrawWebPages(g_pageLayer);
  ImGui::Render();
  DrawOntoBackBuffer(swapChain);
}

}  // namespace qor::client
