// The DXGI exports, the factory methods and the swap chains' Present and Present1, hooked for the frame driver.

#include <d3d11.h>
#include <dxgi1_2.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "client/runtime/frame/DxgiHooks.h"
#include "client/runtime/frame/FrameDriver.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using CreateFactory1Fn = HRESULT(WINAPI*)(REFIID, void**);
using CreateFactory2Fn = HRESULT(WINAPI*)(UINT, REFIID, void**);
using CreateSwapChainFn = HRESULT(STDMETHODCALLTYPE*)(IDXGIFactory*, IUnknown*, DXGI_SWAP_CHAIN_DESC*,
                                                      IDXGISwapChain**);
using CreateSwapChainForHwndFn = HRESULT(STDMETHODCALLTYPE*)(IDXGIFactory2*, IUnknown*, HWND,
                                                             const DXGI_SWAP_CHAIN_DESC1*,
                                                             const DXGI_SWAP_CHAIN_FULLSCREEN_DESC*, IDXGIOutput*,
                                                             IDXGISwapChain1**);
using PresentFn = HRESULT(STDMETHODCALLTYPE*)(IDXGISwapChain*, UINT, UINT);
using Present1Fn = HRESULT(STDMETHODCALLTYPE*)(IDXGISwapChain1*, UINT, UINT, const DXGI_PRESENT_PARAMETERS*);

constexpr int kDetours = PresentHookBook::kDetoursPerKind;
constexpr size_t kCreateSwapChainSlot = 10;
constexpr size_t kCreateSwapChainForHwndSlot = 15;
constexpr size_t kPresentSlot = 8;
constexpr size_t kPresent1Slot = 22;

// Set before the first hook is enabled and never changed afterwards.
std::function<void()> g_frameCallback;

// Each trampoline is written before its hook is enabled, so a detour always finds its own.
CreateFactory1Fn g_createFactory1 = nullptr;
CreateFactory2Fn g_createFactory2 = nullptr;
CreateSwapChainFn g_createSwapChain = nullptr;
CreateSwapChainForHwndFn g_createSwapChainForHwnd = nullptr;
PresentFn g_present[kDetours] = {};
Present1Fn g_present1[kDetours] = {};
std::atomic<bool> g_presentCalled[kDetours] = {};
std::atomic<bool> g_present1Called[kDetours] = {};

std::atomic<bool> g_factoryHooked{false};
PresentHookBook g_book;

// Hooks may be made on several game threads at once.
std::mutex g_hookLock;

bool MakeHook(void* target, void* detour, void** trampoline) {
  std::lock_guard<std::mutex> hold(g_hookLock);
  return target != nullptr && hook::CreateHook(target, detour, trampoline) == hook::HookStatus::Ok &&
         hook::EnableHook(target) == hook::HookStatus::Ok;
}

bool HookFunction(void* target, void* detour, void** trampoline, const char* name) {
  if (MakeHook(target, detour, trampoline)) return true;
  LogFormat("[d3d11] could not hook {}", name);
  return false;
}

void* Slot(void* object, size_t slot) { return (*reinterpret_cast<void***>(object))[slot]; }

void RunOverlayFrame(IDXGISwapChain* swapChain) {
  // Nothing may unwind into the game's Present.
  try {
    RenderOverlayFrame(swapChain, g_frameCallback);
  } catch (...) {
  }
}

template <int N>
HRESULT STDMETHODCALLTYPE PresentDetour(IDXGISwapChain* self, UINT syncInterval, UINT flags) {
  if (!g_presentCalled[N].exchange(true)) LogFormat("[d3d11] Present #{} called for the first time", N);
  RunOverlayFrame(self);
  return g_present[N](self, syncInterval, flags);
}

template <int N>
HRESULT STDMETHODCALLTYPE Present1Detour(IDXGISwapChain1* self, UINT syncInterval, UINT flags,
                                         const DXGI_PRESENT_PARAMETERS* parameters) {
  if (!g_present1Called[N].exchange(true)) LogFormat("[d3d11] Present1 #{} called for the first time", N);
  RunOverlayFrame(self);
  return g_present1[N](self, syncInterval, flags, parameters);
}

template <int... N>
constexpr std::array<void*, sizeof...(N)> PresentDetours(std::integer_sequence<int, N...>) {
  return {reinterpret_cast<void*>(&PresentDetour<N>)...};
}
template <int... N>
constexpr std::array<void*, sizeof...(N)> Present1Detours(std::integer_sequence<int, N...>) {
  return {reinterpret_cast<void*>(&Present1Detour<N>)...};
}
const auto kPresentDetours = PresentDetours(std::make_integer_sequence<int, kDetours>{});
const auto kPresent1Detours = Present1Detours(std::make_integer_sequence<int, kDetours>{});

HRESULT STDMETHODCALLTYPE CreateSwapChainDetour(IDXGIFactory* self, IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                                IDXGISwapChain** swapChain) {
  const HRESULT result = g_createSwapChain(self, device, desc, swapChain);
  if (SUCCEEDED(result) && swapChain != nullptr && *swapChain != nullptr) HookSwapChain(*swapChain);
  return result;
}

HRESULT STDMETHODCALLTYPE CreateSwapChainForHwndDetour(IDXGIFactory2* self, IUnknown* device, HWND window,
                                                       const DXGI_SWAP_CHAIN_DESC1* desc,
                                                       const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreen,
                                                       IDXGIOutput* output, IDXGISwapChain1** swapChain) {
  const HRESULT result = g_createSwapChainForHwnd(self, device, window, desc, fullscreen, output, swapChain);
  if (SUCCEEDED(result) && swapChain != nullptr && *swapChain != nullptr) HookSwapChain(*swapChain);
  return result;
}

HRESULT WINAPI CreateFactory1Detour(REFIID riid, void** factory) {
  const HRESULT result = g_createFactory1(riid, factory);
  if (SUCCEEDED(result) && factory != nullptr && *factory != nullptr) {
    HookFactory(static_cast<IDXGIFactory*>(*factory));
  }
  return result;
}

HRESULT WINAPI CreateFactory2Detour(UINT flags, REFIID riid, void** factory) {
  const HRESULT result = g_createFactory2(flags, riid, factory);
  if (SUCCEEDED(result) && factory != nullptr && *factory != nullptr) {
    HookFactory(static_cast<IDXGIFactory*>(*factory));
  }
  return result;
}

const void* Address(uintptr_t address) { return reinterpret_cast<const void*>(address); }

}  // namespace

bool InstallDxgiHooks(std::function<void()> frameCallback) {
  g_frameCallback = std::move(frameCallback);
  HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
  if (dxgi == nullptr) {
    Log("[d3d11] dxgi.dll not found");
    return false;
  }
  void* create1 = reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1"));
  bool ok = false;
  if (create1 != nullptr) {
    ok = HookFunction(create1, reinterpret_cast<void*>(&CreateFactory1Detour),
                      reinterpret_cast<void**>(&g_createFactory1), "CreateDXGIFactory1");
  } else {
    Log("[d3d11] could not hook CreateDXGIFactory1");
  }
  // Older systems lack it; the game then makes its factory the other way.
  if (void* create2 = reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory2"))) {
    HookFunction(create2, reinterpret_cast<void*>(&CreateFactory2Detour), reinterpret_cast<void**>(&g_createFactory2),
                 "CreateDXGIFactory2");
  }
  return ok;
}

void HookFactory(IDXGIFactory* factory) {
  if (factory == nullptr || g_factoryHooked.exchange(true)) return;
  HookFunction(Slot(factory, kCreateSwapChainSlot), reinterpret_cast<void*>(&CreateSwapChainDetour),
               reinterpret_cast<void**>(&g_createSwapChain), "IDXGIFactory::CreateSwapChain");
  IDXGIFactory2* factory2 = nullptr;
  if (SUCCEEDED(factory->QueryInterface(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory2))) &&
      factory2 != nullptr) {
    HookFunction(Slot(factory2, kCreateSwapChainForHwndSlot), reinterpret_cast<void*>(&CreateSwapChainForHwndDetour),
                 reinterpret_cast<void**>(&g_createSwapChainForHwnd), "IDXGIFactory2::CreateSwapChainForHwnd");
    factory2->Release();
  }
  Log("[d3d11] game created a DXGI factory, swap chain creation hooked");
}

void HookSwapChain(IDXGISwapChain* swapChain) {
  if (swapChain == nullptr) return;
  DXGI_SWAP_CHAIN_DESC desc{};
  swapChain->GetDesc(&desc);
  LogFormat("[d3d11] game created a swap chain {}x{}, {} buffer(s), swap effect {}, vtable {}", desc.BufferDesc.Width,
            desc.BufferDesc.Height, desc.BufferCount, static_cast<int>(desc.SwapEffect),
            *reinterpret_cast<void**>(swapChain));

  const auto present = reinterpret_cast<uintptr_t>(Slot(swapChain, kPresentSlot));
  const PresentHookOutcome hooked = g_book.HookOnce(PresentKind::Present, present, [&](int number) {
    return MakeHook(reinterpret_cast<void*>(present), kPresentDetours[static_cast<size_t>(number)],
                    reinterpret_cast<void**>(&g_present[number]));
  });
  if (hooked.result == PresentHookOutcome::Result::Failed) {
    LogFormat("[d3d11] could not hook Present at {}", Address(present));
  } else if (hooked.result == PresentHookOutcome::Result::Hooked) {
    LogFormat("[d3d11] hooked Present #{} at {}", hooked.number, Address(present));
  }

  IDXGISwapChain1* swapChain1 = nullptr;
  if (FAILED(swapChain->QueryInterface(__uuidof(IDXGISwapChain1), reinterpret_cast<void**>(&swapChain1))) ||
      swapChain1 == nullptr) {
    return;
  }
  const auto present1 = reinterpret_cast<uintptr_t>(Slot(swapChain1, kPresent1Slot));
  swapChain1->Release();
  const PresentHookOutcome hooked1 = g_book.HookOnce(PresentKind::Present1, present1, [&](int number) {
    return MakeHook(reinterpret_cast<void*>(present1), kPresent1Detours[static_cast<size_t>(number)],
                    reinterpret_cast<void**>(&g_present1[number]));
  });
  if (hooked1.result == PresentHookOutcome::Result::Hooked) {
    LogFormat("[d3d11] hooked Present1 #{} at {}", hooked1.number, Address(present1));
  }
}

}  // namespace qor::client
