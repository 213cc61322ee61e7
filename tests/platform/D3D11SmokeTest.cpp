#include <d3d11.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace qor::test {
namespace {

// The graphics set-up every window test leans on: a device and a swap chain, hardware then WARP.
TEST(D3D11Smoke, DeviceAndSwapChainComeUp) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"qor_d3d11_smoke";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(wc.lpszClassName, L"smoke", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferCount = 2;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.OutputWindow = window;
  desc.SampleDesc.Count = 1;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  IDXGISwapChain* swap = nullptr;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                             D3D11_SDK_VERSION, &desc, &swap, &device, nullptr, &context);
  if (FAILED(hr)) {
    hr = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &desc,
                                       &swap, &device, nullptr, &context);
  }
  ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;

  ID3D11Texture2D* back = nullptr;
  ASSERT_TRUE(SUCCEEDED(swap->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back))));
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_TRUE(SUCCEEDED(device->CreateRenderTargetView(back, nullptr, &view)));
  const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
  context->ClearRenderTargetView(view, colour);
  EXPECT_TRUE(SUCCEEDED(swap->Present(0, 0)));

  view->Release();
  back->Release();
  context->Release();
  device->Release();
  swap->Release();
  DestroyWindow(window);
}

}  // namespace
}  // namespace qor::test
