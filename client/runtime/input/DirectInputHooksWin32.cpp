// The DirectInput hooks: DirectInput8Create, its interface's CreateDevice, and the read methods that every
// device of that interface shares.

#include <windows.h>

#include <atomic>

#include "client/runtime/input/DirectInputHooks.h"
#include "client/runtime/input/InputCapture.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using CreateFunction = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, void**, void*);
using CreateDeviceMethod = HRESULT(WINAPI*)(void* self, REFGUID guid, void** device, void* outer);
using GetDeviceStateMethod = HRESULT(WINAPI*)(void* device, DWORD size, void* data);
using GetDeviceDataMethod = HRESULT(WINAPI*)(void* device, DWORD itemSize, void* items, DWORD* count, DWORD flags);

CreateFunction g_create = nullptr;
CreateDeviceMethod g_createDevice = nullptr;
GetDeviceStateMethod g_getDeviceState = nullptr;
GetDeviceDataMethod g_getDeviceData = nullptr;
std::atomic<bool> g_createDeviceHooked{false};
std::atomic<bool> g_deviceMethodsHooked{false};

constexpr GUID kSysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kSysMouseEm = {0x6F1D2B80, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kSysMouseEm2 = {0x6F1D2B81, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kSysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kSysKeyboardEm = {0x6F1D2B82, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr GUID kSysKeyboardEm2 = {0x6F1D2B83, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

constexpr size_t kCreateDeviceSlot = 3;
constexpr size_t kGetDeviceStateSlot = 9;
constexpr size_t kGetDeviceDataSlot = 10;

void* Method(void* object, size_t slot) { return (*static_cast<void***>(object))[slot]; }

bool Hook(void* target, void* detour, void** trampoline) {
  return target != nullptr && hook::CreateHook(target, detour, trampoline) == hook::HookStatus::Ok &&
         hook::EnableHook(target) == hook::HookStatus::Ok;
}

template <typename Function>
bool HookMethod(void* object, size_t slot, Function detour, Function& trampoline) {
  return Hook(Method(object, slot), reinterpret_cast<void*>(detour), reinterpret_cast<void**>(&trampoline));
}

HRESULT WINAPI GetDeviceStateDetour(void* device, DWORD size, void* data) {
  const HRESULT result = g_getDeviceState(device, size, data);
  if (SUCCEEDED(result) && data != nullptr) PassDeviceState(device, size, data, InputCaptureEpoch());
  return result;
}

HRESULT WINAPI GetDeviceDataDetour(void* device, DWORD itemSize, void* items, DWORD* count, DWORD flags) {
  const HRESULT result = g_getDeviceData(device, itemSize, items, count, flags);
  if (SUCCEEDED(result) && count != nullptr)
    *count = PassDeviceData(device, itemSize, items, *count, flags, InputCaptureEpoch());
  return result;
}

HRESULT WINAPI CreateDeviceDetour(void* self, REFGUID guid, void** device, void* outer) {
  const HRESULT result = g_createDevice(self, guid, device, outer);
  if (FAILED(result) || device == nullptr || *device == nullptr) return result;
  if (IsEqualGUID(guid, kSysMouse) || IsEqualGUID(guid, kSysMouseEm) || IsEqualGUID(guid, kSysMouseEm2)) {
    RecordHookedMouse(*device, InputCaptureEpoch());
  } else if (IsEqualGUID(guid, kSysKeyboard) || IsEqualGUID(guid, kSysKeyboardEm) ||
             IsEqualGUID(guid, kSysKeyboardEm2)) {
    RecordHookedKeyboard(*device, InputCaptureEpoch());
  } else {
    ForgetHookedDevice(*device);
  }
  if (!g_deviceMethodsHooked.exchange(true)) {
    const bool state = HookMethod(*device, kGetDeviceStateSlot, &GetDeviceStateDetour, g_getDeviceState);
    const bool data = HookMethod(*device, kGetDeviceDataSlot, &GetDeviceDataDetour, g_getDeviceData);
    Log(state && data ? "[input] DirectInput devices hooked" : "[input] could not hook DirectInput devices");
  }
  return result;
}

HRESULT WINAPI HookCreateDevice(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer) {
  const HRESULT result = g_create(instance, version, iid, out, outer);
  if (SUCCEEDED(result) && out != nullptr && *out != nullptr && !g_createDeviceHooked.exchange(true)) {
    if (!HookMethod(*out, kCreateDeviceSlot, &CreateDeviceDetour, g_createDevice)) {
      Log("[input] could not hook CreateDevice");
    }
  }
  return result;
}

}  // namespace

bool HookDirectInput() {
  HMODULE library = LoadLibraryW(L"dinput8.dll");
  void* create = library != nullptr ? reinterpret_cast<void*>(GetProcAddress(library, "DirectInput8Create")) : nullptr;
  if (!Hook(create, reinterpret_cast<void*>(&HookCreateDevice), reinterpret_cast<void**>(&g_create))) {
    Log("[input] could not hook DirectInput8Create");
    return false;
  }
  return true;
}

}  // namespace qor::client
