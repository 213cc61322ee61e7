#include "launcher/LauncherDevice.h"

namespace qor::launcher {
namespace {

template <typename T>
void ReleaseOne(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace

void GraphicsDevice::Release() {
  ReleaseOne(target);
  ReleaseOne(swapChain);
  ReleaseOne(context);
  ReleaseOne(device);
}

HRESULT CreateGraphicsDevice(HWND window, GraphicsDevice& out, CreateDeviceFunction create) {
  DXGI_SWAP_CHAIN_DESC desc{};
  desc.BufferCount = 2;
  desc.BufferDesc.Width = 0;
  desc.BufferDesc.Height = 0;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferDesc.RefreshRate.Numerator = 0;
  desc.BufferDesc.RefreshRate.Denominator = 0;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.OutputWindow = window;
  desc.SampleDesc.Count = 1;
  desc.SampleDesc.Quality = 0;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  desc.Flags = 0;
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  D3D_FEATURE_LEVEL level{};
  HRESULT result = create(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &desc,
                          &out.swapChain, &out.device, &level, &out.context);
  if (result == DXGI_ERROR_UNSUPPORTED) {
    result = create(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &desc, &out.swapChain,
                    &out.device, &level, &out.context);
  }
  return result;
}

bool CreateRenderTarget(GraphicsDevice& graphics) {
  ID3D11Texture2D* back = nullptr;
  if (FAILED(graphics.swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&back)))) {
    return false;
  }
  const HRESULT result = graphics.device->CreateRenderTargetView(back, nullptr, &graphics.target);
  back->Release();
  return SUCCEEDED(result);
}

void ResizeRenderTarget(GraphicsDevice& graphics, UINT width, UINT height) {
  ReleaseOne(graphics.target);
  graphics.swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0);
  CreateRenderTarget(graphics);
}

}  // namespace qor::launcher
