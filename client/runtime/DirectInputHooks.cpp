#include "client/runtime/DirectInputHooks.h"

#include <bitset>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "client/runtime/InputCapture.h"

namespace qor::client {
namespace {

// A recorded device, and the keys (keyboard scan codes) or buttons (mouse item offsets) the game holds down.
struct HookedDevice {
  bool mouse = false;
  std::bitset<256> held;
};

std::mutex g_devicesLock;
std::unordered_map<const void*, HookedDevice> g_devices;

int32_t ReadI32(const uint8_t* at) {
  int32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

constexpr float kWheelNotch = 120.0f;
constexpr int32_t kFirstMouseButton = 12;  // items below are the axes

void Record(const void* device, bool mouse) {
  std::lock_guard hold(g_devicesLock);
  g_devices[device].mouse = mouse;
}

void QueueMouseItems(const uint8_t* item, uint32_t itemSize, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, item += itemSize) {
    const int32_t offset = ReadI32(item), value = ReadI32(item + 4);
    switch (offset) {
      case 0:
        QueueMouseMove(value, 0);
        break;
      case 4:
        QueueMouseMove(0, value);
        break;
      case 8:
        QueueMouseWheel(static_cast<float>(value) / kWheelNotch);
        break;
      case 12:
      case 13:
      case 14:
        QueueMouseButton(offset - 12, (value & 0x80) != 0);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void RecordHookedMouse(const void* device) { Record(device, true); }

void RecordHookedKeyboard(const void* device) { Record(device, false); }

bool IsHookedInputDevice(const void* device) {
  std::lock_guard hold(g_devicesLock);
  const auto found = g_devices.find(device);
  return found != g_devices.end() && found->second.mouse;
}

void CaptureDeviceState(const void* device, uint32_t size, void* data) {
  auto* bytes = static_cast<uint8_t*>(data);
  if (size >= 16 && IsHookedInputDevice(device)) {
    const int32_t x = ReadI32(bytes), y = ReadI32(bytes + 4), z = ReadI32(bytes + 8);
    if (x != 0 || y != 0) QueueMouseMove(x, y);
    if (z != 0) QueueMouseWheel(static_cast<float>(z) / kWheelNotch);
    for (int button = 0; button < 3; ++button) QueueMouseButton(button, (bytes[12 + button] & 0x80) != 0);
  }
  std::memset(data, 0, size);
}

uint32_t PassDeviceData(const void* device, uint32_t itemSize, void* items, uint32_t count, uint32_t flags,
                        bool captured) {
  // Peeked items come back on the next read, which queues and notes them; doing it now too would count them twice.
  if ((flags & kPeekFlag) != 0) return count;
  const bool readable = items != nullptr && itemSize >= kBufferedItemSize;
  if (!readable) return captured ? 0 : count;
  auto* first = static_cast<uint8_t*>(items);
  // The queue lock is never taken under the device lock.
  if (captured && IsHookedInputDevice(device)) QueueMouseItems(first, itemSize, count);
  std::lock_guard hold(g_devicesLock);
  const auto found = g_devices.find(device);
  if (found == g_devices.end()) return captured ? 0 : count;
  HookedDevice& hooked = found->second;
  uint32_t given = 0;
  uint8_t* item = first;
  for (uint32_t i = 0; i < count; ++i, item += itemSize) {
    const int32_t offset = ReadI32(item);
    if (offset < 0 || static_cast<size_t>(offset) >= hooked.held.size() ||
        (hooked.mouse && offset < kFirstMouseButton)) {
      continue;  // an axis, or no key or button of a known layout
    }
    const bool down = (ReadI32(item + 4) & 0x80) != 0;
    if (!captured) {
      hooked.held[static_cast<size_t>(offset)] = down;
    } else if (!down && hooked.held[static_cast<size_t>(offset)]) {
      hooked.held[static_cast<size_t>(offset)] = false;
      uint8_t* to = first + static_cast<size_t>(given++) * itemSize;
      if (to != item) std::memmove(to, item, itemSize);
    }
  }
  return captured ? given : count;
}

}  // namespace qor::client
