#pragma once
// The game-function hooks and what their detours record for other parts of the bridge.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qor::client {

struct HookTarget {
  const char* name;  // as logged
  uintptr_t offset;
  void* detour;
  void** trampoline;
};

// Creates and enables each hook; one that can't be made logs "[client] could not hook {}" and is skipped.
// Returns how many were made.
int InstallHooks(const HookTarget* targets, int count);

// Install steps 3 and 6: the game hooks before and after the page layer.
int InstallGameHooksBeforePageLayer();
int InstallGameHooksAfterPageLayer();

// What a character's behaviour object is doing, as the detours saw it.
struct CharacterActivity {
  std::string animation;
  uint32_t animationFlag = 0;
  int32_t animationSequence = 0;
  int16_t item1 = -1;
  int16_t item2 = -1;
  int64_t itemsSequence = 0;
  std::string walkStyle;
};

struct ActivityRecords {
  std::mutex lock;
  std::unordered_map<void*, CharacterActivity> activities;
  std::unordered_map<void*, int64_t> handsEmptied;
  int32_t animationCounter = 0;
  int64_t itemsCounter = 0;
};
ActivityRecords& Activities();

struct TrafficModelPaths {
  std::mutex lock;
  std::unordered_map<void*, std::string> paths;
};
TrafficModelPaths& TrafficModels();

// The physics-ray contexts the game uses, the most used first.
void TrackRayContext(void* context);
void* MostUsedRayContext();

// Set around the bridge's own weapon fire and fist-fight moves on remote characters.
extern std::atomic<bool> g_firingRemoteWeapon;
extern std::atomic<bool> g_playingRemoteMove;

}  // namespace qor::client
