#include "client/runtime/DirectInputHooks.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "client/runtime/InputCapture.h"

namespace qor::client {
namespace {

std::mutex g_devicesLock;
std::unordered_set<const void*> g_mice;

int32_t ReadI32(const uint8_t* at) {
  int32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

constexpr float kWheelNotch = 120.0f;

}  // namespace

void RecordHookedMouse(const void* device) {
  std::lock_guard hold(g_devicesLock);
  g_mice.insert(device);
}

bool IsHookedInputDevice(const void* device) {
  std::lock_guard hold(g_devicesLock);
  return g_mice.count(device) != 0;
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

uint32_t CaptureDeviceData(const void* device, uint32_t itemSize, const void* items, uint32_t count, uint32_t flags) {
  // Peeked items come back on the next read, which queues them; queueing them now too would count them twice.
  if ((flags & kPeekFlag) != 0) return count;
  if (items != nullptr && itemSize >= kBufferedItemSize && IsHookedInputDevice(device)) {
    const auto* item = static_cast<const uint8_t*>(items);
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
  return 0;
}

}  // namespace qor::client
