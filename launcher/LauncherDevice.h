#pragma once
// The launcher's Direct3D 11 device, context and swap chain: hardware first, then WARP.

#include <d3d11.h>
#include <windows.h>

namespace qor::launcher {

struct GraphicsDevice {
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGISwapChain* swapChain = nullptr;
  ID3D11RenderTargetView* target = nullptr;

  // Render target, swap chain, context, device, in that order.
  void Release();
};

// The one seam of the device creation; the product passes the system's function.
using CreateDeviceFunction = PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN;

// Repeats the call with the WARP driver when the hardware driver answers DXGI_ERROR_UNSUPPORTED.
// The last call's result; on success every member but `target` is set.
HRESULT CreateGraphicsDevice(HWND window, GraphicsDevice& out,
                             CreateDeviceFunction create = D3D11CreateDeviceAndSwapChain);

// A view of back buffer 0 into `target`.
bool CreateRenderTarget(GraphicsDevice& graphics);

// Drops the view, resizes the buffers (count and format kept) and makes a new view.
void ResizeRenderTarget(GraphicsDevice& graphics, UINT width, UINT height);

}  // namespace qor::launcher
