#pragma once
// Registration of the script API tables in a resource's state.

#include <initializer_list>
#include <string>

#include "client/scripts/ClientScripts.h"

namespace qor::client {

// A script API function of one resource.
using ApiFunction = int (*)(lua_State* L, ClientScripts::Resource& resource);

// The entry Lua calls: while the resource's state closes (finalizers run then) the function does
// nothing and returns nothing; a C++ exception becomes a Lua error with its text.
template <ApiFunction F>
int ApiEntry(lua_State* L) {
  ClientScripts::Resource* resource = Context<ClientScripts::Resource>(L);
  if (resource->closing) return 0;
  std::string error;
  try {
    return F(L, *resource);
  } catch (const std::exception& e) {
    error = e.what();
  }
  return luaL_error(L, "%s", error.c_str());
}

// A global table of API functions bound to the resource.
struct ApiEntryPoint {
  const char* name;
  lua_CFunction fn;
};
void RegisterApiTable(ClientScripts::Resource& resource, const char* table,
                      std::initializer_list<ApiEntryPoint> functions);

// Every global table of the API but `web`, in their order.
void RegisterScriptApi(ClientScripts::Resource& resource);
void RegisterEventsApi(ClientScripts::Resource& resource);
void RegisterChatApi(ClientScripts::Resource& resource);
void RegisterPeopleApi(ClientScripts::Resource& resource);
void RegisterMarkerApi(ClientScripts::Resource& resource);
void RegisterNativesApi(ClientScripts::Resource& resource);
void RegisterKeysApi(ClientScripts::Resource& resource);
void RegisterHudAndCameraApi(ClientScripts::Resource& resource);
// The immediate-mode UI over the overlay's Dear ImGui.
void BindUi(lua_State* L, ClientScripts::Resource& resource);
// The overlay's display size in pixels; false without an ImGui context.
bool OverlayDisplaySize(float& width, float& height);
// The resource's one page.
void RegisterWebApi(ClientScripts::Resource& resource);

// Timer arithmetic that never overflows: NaN and negative counts are 0, and a time past the
// clock's range saturates, so such a timer simply never fires.
int64_t TimerMilliseconds(double ms);
int64_t AddMilliseconds(int64_t nowNs, int64_t ms);

}  // namespace qor::client
