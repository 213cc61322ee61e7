#include "platform/hook/HookEngine.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/hook/ExecutableMemory.h"
#include "platform/hook/Trampoline.h"

namespace qor::hook {
namespace {

constexpr size_t kSlotSize = 128;  // relay (14 bytes) then trampoline
constexpr size_t kBlockSize = 0x10000;

struct Hook {
  uint8_t* relay = nullptr;
  uint8_t* trampoline = nullptr;
  size_t copiedLength = 0;
  std::vector<MovedInstruction> instructions;
  bool enabled = false;
};

struct Block {
  uint8_t* base = nullptr;
  size_t used = 0;
};

std::mutex g_lock;
bool g_initialized = false;
std::map<uintptr_t, Hook> g_hooks;
std::vector<Block> g_blocks;

bool InReach(uintptr_t a, uintptr_t b) {
  const uintptr_t d = a > b ? a - b : b - a;
  return d < 0x7FF00000 - kBlockSize;
}

uint8_t* TakeSlot(uintptr_t target) {
  for (Block& block : g_blocks) {
    if (block.used + kSlotSize <= kBlockSize && InReach(reinterpret_cast<uintptr_t>(block.base), target)) {
      uint8_t* slot = block.base + block.used;
      block.used += kSlotSize;
      return slot;
    }
  }
  void* memory = AllocateExecutableNear(target, kBlockSize);
  if (memory == nullptr) return nullptr;
  g_blocks.push_back(Block{static_cast<uint8_t*>(memory), kSlotSize});
  return static_cast<uint8_t*>(memory);
}

}  // namespace

const char* HookStatusText(HookStatus status) {
  switch (status) {
    case HookStatus::Ok:
      return "ok";
    case HookStatus::AlreadyInitialized:
      return "already initialised";
    case HookStatus::NotInitialized:
      return "not initialised";
    case HookStatus::AlreadyCreated:
      return "already hooked";
    case HookStatus::NotCreated:
      return "not created";
    case HookStatus::UnsupportedPrologue:
      return "unsupported prologue";
    case HookStatus::NoMemory:
      return "no memory near the target";
    case HookStatus::WriteFailed:
      return "could not write the target";
  }
  return "unknown";
}

HookStatus InitializeHooks() {
  std::lock_guard lock(g_lock);
  if (g_initialized) return HookStatus::AlreadyInitialized;
  g_initialized = true;
  return HookStatus::Ok;
}

HookStatus CreateHook(void* target, void* detour, void** trampoline, std::string* why) {
  std::lock_guard lock(g_lock);
  if (!g_initialized) return HookStatus::NotInitialized;
  const uintptr_t address = reinterpret_cast<uintptr_t>(target);
  if (g_hooks.count(address) != 0) return HookStatus::AlreadyCreated;
  const size_t readable = ReadableBytes(address, 32);
  if (readable < kPatchSize) {
    if (why != nullptr) *why = "target not readable";
    return HookStatus::UnsupportedPrologue;
  }
  uint8_t* slot = TakeSlot(address);
  if (slot == nullptr) return HookStatus::NoMemory;
  uint8_t* trampolineCode = slot + kAbsoluteJumpSize + 2;
  const TrampolineCode code = BuildTrampoline(static_cast<const uint8_t*>(target), readable, address,
                                              reinterpret_cast<uintptr_t>(trampolineCode));
  if (!code.ok || code.bytes.size() > kSlotSize - kAbsoluteJumpSize - 2) {
    if (why != nullptr) *why = code.ok ? "trampoline too long" : code.error;
    return HookStatus::UnsupportedPrologue;  // the slot stays taken: a few wasted bytes
  }
  std::vector<uint8_t> relay;
  AppendAbsoluteJump(relay, reinterpret_cast<uintptr_t>(detour));
  std::memcpy(slot, relay.data(), relay.size());
  std::memcpy(trampolineCode, code.bytes.data(), code.bytes.size());
  g_hooks[address] = Hook{slot, trampolineCode, code.copiedLength, code.instructions, false};
  if (trampoline != nullptr) *trampoline = trampolineCode;
  return HookStatus::Ok;
}

HookStatus EnableHook(void* target) {
  std::lock_guard lock(g_lock);
  if (!g_initialized) return HookStatus::NotInitialized;
  auto it = g_hooks.find(reinterpret_cast<uintptr_t>(target));
  if (it == g_hooks.end()) return HookStatus::NotCreated;
  Hook& hook = it->second;
  if (hook.enabled) return HookStatus::Ok;
  std::vector<uint8_t> patch(hook.copiedLength, 0xCC);
  if (!MakeNearJump(patch.data(), reinterpret_cast<uintptr_t>(target), reinterpret_cast<uintptr_t>(hook.relay)))
    return HookStatus::NoMemory;
  // A thread stopped inside the replaced bytes goes on at the same instruction in the trampoline; one at the
  // very start takes the new jump.
  std::vector<CodeMove> moves;
  const uintptr_t from = reinterpret_cast<uintptr_t>(target);
  for (const MovedInstruction& moved : hook.instructions)
    if (moved.from != 0)
      moves.push_back(CodeMove{from + moved.from, reinterpret_cast<uintptr_t>(hook.trampoline) + moved.to});
  if (!WriteCode(target, patch.data(), patch.size(), moves.data(), moves.size())) return HookStatus::WriteFailed;
  hook.enabled = true;
  return HookStatus::Ok;
}

}  // namespace qor::hook
