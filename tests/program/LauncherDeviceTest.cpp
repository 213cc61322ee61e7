#include "launcher/LauncherDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::launcher {
namespace {

// What the fake driver answers per driver type; a success forwards to the system's real call.
HRESULT hardwareAnswer = S_OK;
HRESULT warpAnswer = S_OK;
std::vector<D3D_DRIVER_TYPE> driversAsked;

HRESULT WINAPI FakeCreate(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driver, HMODULE software, UINT flags,
                          const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdk, const DXGI_SWAP_CHAIN_DESC* desc,
                          IDXGISwapChain** swap, ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                          ID3D11DeviceContext** context) {
  driversAsked.push_back(driver);
  const HRESULT answer = driver == D3D_DRIVER_TYPE_HARDWARE ? hardwareAnswer : warpAnswer;
  if (FAILED(answer)) {
    return answer;
  }
  return D3D11CreateDeviceAndSwapChain(adapter, driver, software, flags, levels, levelCount, sdk, desc, swap, device,
                                       level, context);
}

class LauncherDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"qor_device_test";
    RegisterClassW(&windowClass);
    window_ = CreateWindowW(windowClass.lpszClassName, L"device", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                            windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    driversAsked.clear();
  }
  void TearDown() override {
    graphics_.Release();
    DestroyWindow(window_);
  }
  HWND window_ = nullptr;
  GraphicsDevice graphics_;
};

TEST_F(LauncherDeviceTest, WarpOnlyWhenHardwareIsUnsupported) {
  struct Case {
    HRESULT hardware;
    HRESULT warp;
    std::vector<D3D_DRIVER_TYPE> asked;
    bool works;
  };
  const Case cases[] = {
      {S_OK, S_OK, {D3D_DRIVER_TYPE_HARDWARE}, true},
      {DXGI_ERROR_UNSUPPORTED, S_OK, {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}, true},
      {DXGI_ERROR_UNSUPPORTED, DXGI_ERROR_UNSUPPORTED, {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}, false},
      {E_FAIL, S_OK, {D3D_DRIVER_TYPE_HARDWARE}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    hardwareAnswer = cases[i].hardware;
    warpAnswer = cases[i].warp;
    driversAsked.clear();
    const HRESULT result = CreateGraphicsDevice(window_, graphics_, FakeCreate);
    EXPECT_EQ(driversAsked, cases[i].asked);
    EXPECT_EQ(SUCCEEDED(result), cases[i].works) << std::hex << result;
    if (cases[i].works) {
      // The device that came up draws into the window.
      ASSERT_TRUE(CreateRenderTarget(graphics_));
      const float colour[4] = {0.09f, 0.09f, 0.10f, 1.0f};
      graphics_.context->ClearRenderTargetView(graphics_.target, colour);
      EXPECT_TRUE(SUCCEEDED(graphics_.swapChain->Present(0, 0)));
      ResizeRenderTarget(graphics_, 200, 100);
      ASSERT_NE(graphics_.target, nullptr);
      DXGI_SWAP_CHAIN_DESC desc{};
      graphics_.swapChain->GetDesc(&desc);
      EXPECT_EQ(desc.BufferDesc.Width, 200u);
      EXPECT_EQ(desc.BufferDesc.Height, 100u);
      EXPECT_EQ(desc.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
      EXPECT_EQ(desc.BufferCount, 2u);
    }
    graphics_.Release();
  }
}

}  // namespace
}  // namespace qor::launcher
