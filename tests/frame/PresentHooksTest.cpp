// The client's Present hooks on real swap chains, made the way the stand-in game makes them.

#include <d3d11.h>
#include <dxgi1_2.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <windows.h>

#include <string>
#include <vector>

#include "StandinRender.h"
#include "client/runtime/frame/DxgiHooks.h"
#include "client/runtime/frame/FrameDriver.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"
#include "shared/Logo.h"
#include "tests/support/Desktop.h"
#include "tests/support/OwnProcess.h"

namespace qor::client {
namespace {

int g_frames = 0;

// Counts, and draws the logo in the top-left corner when there is an overlay.
void CountingFrame() {
  ++g_frames;
  if (ImGui::GetCurrentContext() != nullptr) DrawLogo(ImGui::GetForegroundDrawList(), ImVec2(16, 16), 64, 1.0f);
}

size_t LinesWith(const std::string& text) {
  size_t n = 0;
  for (const std::string& line : GetRecentLogLines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

HWND MakeWindow(int width, int height) {
  return qor::test::MakeTestWindow(L"qor_present_hooks", L"frame", width, height);
}

struct Image {
  std::vector<uint8_t> rgba;
  UINT width = 0;
  UINT height = 0;
  uint32_t At(UINT x, UINT y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

Image ReadBack(StandinRenderer* renderer) {
  Image image;
  unsigned char* pixels = nullptr;
  if (StandinRendererReadBack(renderer, &pixels, &image.width, &image.height) != 0) {
    image.rgba.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height * 4);
    HeapFree(GetProcessHeap(), 0, pixels);
  }
  return image;
}

constexpr uint32_t kClear = STANDIN_CLEAR_RED << 16 | STANDIN_CLEAR_GREEN << 8 | STANDIN_CLEAR_BLUE;

// The DXGI hooks are the process's for good (the first factory, the hooked Present functions, the overlay),
// so each case runs in a process of its own.
class PresentHooksTest : public ::testing::TestWithParam<StandinSwapChainWay> {
 protected:
  void SetUp() override {
    if (!test::InOwnProcessOfThisCase()) return;
    const hook::HookStatus status = hook::InitializeHooks();
    ASSERT_EQ(status, hook::HookStatus::Ok) << "a fresh process starts the hook engine";
    g_frames = 0;
  }
};

// Each way of making a swap chain is learnt through its factory, its present is hooked, and every present
// runs one whole overlay frame that leaves the logo on the game's frame.
TEST_P(PresentHooksTest, EveryPresentDrawsTheClientOntoTheGamesFrame) {
  QOR_IN_OWN_PROCESS();
  ASSERT_TRUE(InstallDxgiHooks(CountingFrame));
  HWND window = MakeWindow(640, 360);
  ASSERT_NE(window, nullptr);
  const char* why = "";
  StandinRenderer* renderer = StandinRendererCreate(window, GetParam(), &why);
  ASSERT_NE(renderer, nullptr) << why;

  EXPECT_EQ(LinesWith("[d3d11] game created a DXGI factory, swap chain creation hooked"), 1u);
  // This DXGI's CreateSwapChain makes its swap chain through CreateSwapChainForHwnd, so both detours see it.
  EXPECT_GE(LinesWith("[d3d11] game created a swap chain 640x360, 1 buffer(s)"), 1u);
  EXPECT_EQ(LinesWith("[d3d11] hooked Present #0 at"), 1u);
  EXPECT_EQ(LinesWith("[d3d11] hooked Present1 #0 at"), 1u);

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SUCCEEDED(StandinRendererFrame(renderer)));
  EXPECT_EQ(g_frames, 3);
  EXPECT_EQ(LinesWith("[d3d11] overlay ready"), 1u);
  const bool present1 = GetParam() == STANDIN_SWAP_CHAIN_HWND;
  EXPECT_EQ(LinesWith(present1 ? "[d3d11] Present1 #0 called for the first time"
                               : "[d3d11] Present #0 called for the first time"),
            1u);

  const Image image = ReadBack(renderer);
  ASSERT_EQ(image.width, 640u);
  EXPECT_EQ(image.At(600, 300), kClear) << "away from the mark the game's clear colour stays";
  EXPECT_EQ(image.At(17, 17), 0x0B0B0Bu) << "the logo's dark square";
  EXPECT_EQ(image.At(16 + 30, 16 + 26), 0xDC2F2Cu) << "the red brim";
  EXPECT_EQ(image.At(16 + 20, 16 + 45), 0xF2F2F2u) << "the light mark";

  const std::wstring shot = L"present_hooks_" + std::to_wstring(static_cast<int>(GetParam())) + L".png";
  EXPECT_NE(StandinWritePng(shot.c_str(), image.rgba.data(), image.width, image.height), 0);

  StandinRendererDestroy(renderer);
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Ways, PresentHooksTest, ::testing::Values(STANDIN_SWAP_CHAIN_CLASSIC, STANDIN_SWAP_CHAIN_HWND),
                         [](const ::testing::TestParamInfo<StandinSwapChainWay>& info) {
                           return std::string(info.param == STANDIN_SWAP_CHAIN_HWND ? "ForHwnd" : "Classic");
                         });

// Swap chains of one kind share their Present: it is hooked once, and each one's presents still run frames.
TEST_F(PresentHooksTest, PresentSharedByTwoSwapChainsIsHookedOnce) {
  QOR_IN_OWN_PROCESS();
  ASSERT_TRUE(InstallDxgiHooks(CountingFrame));
  HWND first = MakeWindow(320, 200);
  HWND second = MakeWindow(300, 180);
  StandinRenderer* a = StandinRendererCreate(first, STANDIN_SWAP_CHAIN_CLASSIC, nullptr);
  StandinRenderer* b = StandinRendererCreate(second, STANDIN_SWAP_CHAIN_CLASSIC, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_GE(LinesWith("[d3d11] game created a swap chain 320x200"), 1u);
  EXPECT_GE(LinesWith("[d3d11] game created a swap chain 300x180"), 1u);
  EXPECT_EQ(LinesWith("[d3d11] hooked Present #"), 1u);
  EXPECT_EQ(LinesWith("[d3d11] could not hook"), 0u);
  ASSERT_TRUE(SUCCEEDED(StandinRendererFrame(a)));
  ASSERT_TRUE(SUCCEEDED(StandinRendererFrame(b)));
  EXPECT_EQ(g_frames, 2);
  StandinRendererDestroy(b);
  StandinRendererDestroy(a);
  DestroyWindow(second);
  DestroyWindow(first);
}

// A factory that does not answer for IDXGIFactory2, as on systems before it: the classic creation is still
// hooked and nothing is reported as failed.
class FactoryWithoutVersion2 final : public IDXGIFactory {
 public:
  explicit FactoryWithoutVersion2(IDXGIFactory* inner) : inner_(inner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(IDXGIFactory2)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return inner_->QueryInterface(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return inner_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return inner_->Release(); }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID g, UINT n, const void* d) override {
    return inner_->SetPrivateData(g, n, d);
  }
  HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID g, const IUnknown* u) override {
    return inner_->SetPrivateDataInterface(g, u);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID g, UINT* n, void* d) override {
    return inner_->GetPrivateData(g, n, d);
  }
  HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override { return inner_->GetParent(riid, parent); }
  HRESULT STDMETHODCALLTYPE EnumAdapters(UINT i, IDXGIAdapter** adapter) override {
    return inner_->EnumAdapters(i, adapter);
  }
  HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) override {
    return inner_->MakeWindowAssociation(window, flags);
  }
  HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* window) override { return inner_->GetWindowAssociation(window); }
  __attribute__((noinline)) HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                                                      IDXGISwapChain** swapChain) override {
    return inner_->CreateSwapChain(device, desc, swapChain);
  }
  HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE module, IDXGIAdapter** adapter) override {
    return inner_->CreateSoftwareAdapter(module, adapter);
  }

 private:
  IDXGIFactory* inner_;
};

TEST_F(PresentHooksTest, FactoryWithoutVersion2IsNoFailure) {
  QOR_IN_OWN_PROCESS();
  // Made before the hooks, so that this factory is not the process's first one.
  IDXGIFactory* real = nullptr;
  ASSERT_TRUE(SUCCEEDED(CreateDXGIFactory(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&real))));
  ASSERT_TRUE(InstallDxgiHooks(CountingFrame));
  FactoryWithoutVersion2 factory(real);
  HookFactory(&factory);
  EXPECT_EQ(LinesWith("[d3d11] game created a DXGI factory, swap chain creation hooked"), 1u);
  EXPECT_EQ(LinesWith("[d3d11] could not hook"), 0u);

  HWND window = MakeWindow(320, 200);
  ID3D11Device* device = nullptr;
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device,
                                 nullptr, nullptr);
  if (FAILED(hr)) {
    hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device, nullptr,
                           nullptr);
  }
  ASSERT_TRUE(SUCCEEDED(hr));
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = window;
  desc.Windowed = TRUE;
  IDXGISwapChain* swapChain = nullptr;
  // Through the object's function table, as the game calls it.
  IDXGIFactory* volatile asGame = &factory;
  ASSERT_TRUE(SUCCEEDED(asGame->CreateSwapChain(device, &desc, &swapChain)));
  EXPECT_EQ(LinesWith("[d3d11] hooked Present #0 at"), 1u);
  EXPECT_TRUE(SUCCEEDED(swapChain->Present(0, 0)));
  EXPECT_EQ(g_frames, 1);
  swapChain->Release();
  device->Release();
  real->Release();
  DestroyWindow(window);
}

}  // namespace
}  // namespace qor::client
