#include "client/runtime/input/DirectInputHooks.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "client/runtime/input/InputCapture.h"

namespace qor::client {
namespace {

constexpr size_t kFirstMouseButton = 12;  // a mouse's offsets below are its axes
constexpr size_t kMouseStateEnd = 20;     // the larger mouse state's eight buttons end here
constexpr size_t kKeyCount = 256;

// One kind of read's view of a device's keys or buttons, by their offset in the read.
class KeyView {
 public:
  explicit KeyView(uint32_t madeAt = 0) : lastEpoch_(madeAt) {}

  // A capture came (and maybe went) since this view's last read.
  bool CaptureSince(uint32_t epoch) const { return lastEpoch_ != epoch; }
  void Read(uint32_t epoch) { lastEpoch_ = epoch; }

  // Immediate reads: the game sees its keys down as they are, but for hidden ones. Returns whether the game reads
  // the key down.
  bool StateRead(size_t key, bool down, bool captured, bool firstAfterCapture) {
    if (captured) {
      if (!down) {
        held_[key] = false;
        hidden_[key] = false;
      } else if (!held_[key]) {
        hidden_[key] = true;
      }
      return false;
    }
    if (!down) {
      hidden_[key] = false;
    } else if (firstAfterCapture && !held_[key]) {
      hidden_[key] = true;
    }
    held_[key] = down && !hidden_[key];
    return held_[key];
  }

  // Buffered reads: returns whether the game is given the item.
  bool ItemRead(size_t key, bool down, bool asCaptured) {
    if (asCaptured) {
      if (down) {
        if (!held_[key]) hidden_[key] = true;
        return false;
      }
      if (held_[key]) {
        held_[key] = false;
        return true;
      }
      hidden_[key] = false;
      return false;
    }
    if (hidden_[key]) {
      hidden_[key] = false;
      // A press of a key still hidden comes after a release that was lost (a full buffer): it is the game's.
      if (!down) return false;
    }
    held_[key] = down;
    return true;
  }

 private:
  std::bitset<kKeyCount> held_;    // what the game holds down: given a down item and no up, or read down when free
  std::bitset<kKeyCount> hidden_;  // went down while captured and not released since
  uint32_t lastEpoch_;             // the capture's at the last read, or when the device was made
};

// A recorded device: the keys (keyboard key codes) or buttons (mouse state offsets) of its two kinds of read.
struct HookedDevice {
  bool mouse = false;
  KeyView state;
  KeyView items;
};

std::mutex g_devicesLock;
std::unordered_map<const void*, HookedDevice> g_devices;

int32_t ReadI32(const uint8_t* at) {
  int32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

constexpr float kWheelNotch = 120.0f;

void Record(const void* device, bool mouse, uint32_t captureEpoch) {
  std::lock_guard hold(g_devicesLock);
  // A new device where a released one was knows nothing of it.
  g_devices[device] = HookedDevice{mouse, KeyView(captureEpoch), KeyView(captureEpoch)};
}

void QueueMouseState(const uint8_t* bytes) {
  const int32_t x = ReadI32(bytes), y = ReadI32(bytes + 4), z = ReadI32(bytes + 8);
  if (x != 0 || y != 0) QueueMouseMove(x, y);
  if (z != 0) QueueMouseWheel(static_cast<float>(z) / kWheelNotch);
  for (int button = 0; button < 3; ++button) QueueMouseButton(button, (bytes[12 + button] & 0x80) != 0);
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

void RecordHookedMouse(const void* device, uint32_t captureEpoch) { Record(device, true, captureEpoch); }

void RecordHookedKeyboard(const void* device, uint32_t captureEpoch) { Record(device, false, captureEpoch); }

void ForgetHookedDevice(const void* device) {
  std::lock_guard hold(g_devicesLock);
  g_devices.erase(device);
}

bool IsHookedInputDevice(const void* device) {
  std::lock_guard hold(g_devicesLock);
  const auto found = g_devices.find(device);
  return found != g_devices.end() && found->second.mouse;
}

void PassDeviceState(const void* device, uint32_t size, void* data, uint32_t captureEpoch) {
  auto* bytes = static_cast<uint8_t*>(data);
  const bool captured = IsCaptureEpoch(captureEpoch);
  bool mouse = false;
  {
    std::lock_guard hold(g_devicesLock);
    const auto found = g_devices.find(device);
    if (found == g_devices.end()) return;
    HookedDevice& hooked = found->second;
    mouse = hooked.mouse;
    KeyView& view = hooked.state;
    const bool firstAfterCapture = !captured && view.CaptureSince(captureEpoch);
    const size_t end = std::min<size_t>(size, mouse ? kMouseStateEnd : kKeyCount);
    for (size_t key = mouse ? kFirstMouseButton : 0; key < end; ++key) {
      const bool given = view.StateRead(key, (bytes[key] & 0x80) != 0, captured, firstAfterCapture);
      // A captured read is zeroed whole once the overlay has its mouse.
      if (!given && !captured) bytes[key] = 0;
    }
    view.Read(captureEpoch);
  }
  if (!captured) return;
  // The queue lock is never taken under the device lock.
  if (mouse && size >= 16) QueueMouseState(bytes);
  std::memset(data, 0, size);
}

uint32_t PassDeviceData(const void* device, uint32_t itemSize, void* items, uint32_t count, uint32_t flags,
                        uint32_t captureEpoch) {
  // Peeked items come back on the next read, which queues and notes them; doing it now too would count them twice.
  if ((flags & kPeekFlag) != 0) return count;
  const bool captured = IsCaptureEpoch(captureEpoch);
  const bool readable = items != nullptr && itemSize >= kOldBufferedItemSize;
  auto* first = static_cast<uint8_t*>(items);
  if (readable && itemSize >= kBufferedItemSize && captured && IsHookedInputDevice(device)) {
    QueueMouseItems(first, itemSize, count);
  }
  std::lock_guard hold(g_devicesLock);
  const auto found = g_devices.find(device);
  if (found == g_devices.end()) return count;
  HookedDevice& hooked = found->second;
  KeyView& view = hooked.items;
  // Items of presses the game had not read when the capture ended arrive now.
  const bool asCaptured = captured || view.CaptureSince(captureEpoch);
  view.Read(captureEpoch);
  if (!readable) return captured ? 0 : count;
  const int32_t firstKey = hooked.mouse ? static_cast<int32_t>(kFirstMouseButton) : 0;
  uint32_t given = 0;
  uint8_t* item = first;
  for (uint32_t i = 0; i < count; ++i, item += itemSize) {
    const int32_t offset = ReadI32(item);
    const bool key = offset >= firstKey && offset < static_cast<int32_t>(kKeyCount);
    // Axes and what no known layout has go to the game when it is free.
    const bool give =
        key ? view.ItemRead(static_cast<size_t>(offset), (ReadI32(item + 4) & 0x80) != 0, asCaptured) : !captured;
    if (!give) continue;
    uint8_t* to = first + static_cast<size_t>(given++) * itemSize;
    if (to != item) std::memmove(to, item, itemSize);
  }
  return given;
}

}  // namespace qor::client
