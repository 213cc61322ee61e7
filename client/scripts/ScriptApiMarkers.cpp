// Label, labels, Blip and blips: 3D text labels and map icons a script makes, kept in the network
// client's maps and erased again when their resource stops.

#include <algorithm>
#include <optional>

#include "client/net/NetClient.h"
#include "client/scripts/ScriptApi.h"
#include "client/scripts/ScriptColor.h"
#include "shared/DiscordPayload.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

constexpr char kLabelType[] = "Label";
constexpr char kBlipType[] = "Blip";
constexpr size_t kMaxLabelText = 256;

// The Lua handle. A destroyed handle is dead: its id may already belong to someone else.
struct Marker {
  uint16_t id;
  bool dead;
};

uint32_t ParseColor(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNUMBER:
      // An integer is whole already, and a double would lose its low bits past 2^53.
      if (lua_isinteger(L, index)) {
        return static_cast<uint32_t>(static_cast<uint64_t>(lua_tointeger(L, index)) & 0xFFFFFF);
      }
      return ColorFromNumber(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      return ColorFromText({text, size});
    }
    default:
      return 0xFFFFFF;
  }
}

// At most 256 bytes, never ending inside a UTF-8 character.
std::string LabelText(lua_State* L, int index) { return std::string(CutUtf8(CheckString(L, index), kMaxLabelText)); }

// Pushes options[name] when options is a table, else nil.
int Option(lua_State* L, int options, const char* name) {
  if (lua_type(L, options) != LUA_TTABLE) {
    lua_pushnil(L);
    return LUA_TNIL;
  }
  return lua_getfield(L, options, name);
}

void ReadLabelOptions(lua_State* L, int options, LabelData& label) {
  if (Option(L, options, "color") != LUA_TNIL) label.colour = ParseColor(L, -1);
  lua_pop(L, 1);
  if (Option(L, options, "distance") == LUA_TNUMBER) label.drawDistance = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  Option(L, options, "player");
  if (const auto player = ToWholeNumber(L, -1); player && *player >= 0 && *player <= 0xFFFF) {
    label.attached = static_cast<uint16_t>(*player);
  }
  lua_pop(L, 1);
}

// An option or argument given as a whole number, clamped to 0..255. A whole float counts: every number a server
// event brings is one.
bool ReadByte(lua_State* L, int index, uint8_t& out) {
  const std::optional<lua_Integer> value = ToWholeNumber(L, index);
  if (!value) return false;
  out = static_cast<uint8_t>(std::clamp<lua_Integer>(*value, 0, 255));
  return true;
}

void ReadIconOptions(lua_State* L, int options, BlipData& blip) {
  Option(L, options, "icon");
  ReadByte(L, -1, blip.icon);
  lua_pop(L, 1);
  Option(L, options, "style");
  ReadByte(L, -1, blip.style);
  lua_pop(L, 1);
}

int PushMarker(lua_State* L, const char* type, uint16_t id) {
  auto* marker = static_cast<Marker*>(lua_newuserdatauv(L, sizeof(Marker), 0));
  *marker = {id, false};
  luaL_setmetatable(L, type);
  return 1;
}

NetClient& Net(lua_State* L, Resource& resource) {
  NetClient* net = resource.host->net();
  if (net == nullptr) luaL_error(L, "no server connection");
  return *net;
}

int AddLabel(lua_State* L, Resource& resource, const LabelData& label) {
  const uint16_t id = Net(L, resource).AddScriptLabel(label);
  if (id == 0) return luaL_error(L, "every label id is in use");
  resource.labelIds.insert(id);
  return PushMarker(L, kLabelType, id);
}

int AddBlip(lua_State* L, Resource& resource, const BlipData& blip) {
  const uint16_t id = Net(L, resource).AddScriptBlip(blip);
  if (id == 0) return luaL_error(L, "every map icon id is in use");
  resource.blipIds.insert(id);
  return PushMarker(L, kBlipType, id);
}

Vec3 CheckPosition(lua_State* L, int first) {
  return {static_cast<float>(CheckNumber(L, first)), static_cast<float>(CheckNumber(L, first + 1)),
          static_cast<float>(CheckNumber(L, first + 2))};
}

int LabelsCreate(lua_State* L, Resource& resource) {
  LabelData label;
  label.text = LabelText(L, 1);
  label.position = CheckPosition(L, 2);
  ReadLabelOptions(L, 5, label);
  return AddLabel(L, resource, label);
}

int LabelsAttach(lua_State* L, Resource& resource) {
  const uint16_t player = CheckWholeId(L, 1);
  LabelData label;
  label.text = LabelText(L, 2);
  label.position = {0, 0, 2.35f};
  ReadLabelOptions(L, 3, label);
  if (Option(L, 3, "height") == LUA_TNUMBER) label.position.z = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  label.attached = player;
  return AddLabel(L, resource, label);
}

int BlipsCreate(lua_State* L, Resource& resource) {
  BlipData blip;
  blip.position = CheckPosition(L, 1);
  blip.style = 1;
  ReadIconOptions(L, 4, blip);
  return AddBlip(L, resource, blip);
}

int AttachBlip(lua_State* L, Resource& resource, uint8_t kind) {
  const std::optional<uint16_t> target = CheckRoundedId(L, 1);
  if (!target) return luaL_argerror(L, 1, "id out of range");
  BlipData blip;
  blip.style = 1;
  blip.kind = kind;
  blip.target = *target;
  ReadIconOptions(L, 2, blip);
  return AddBlip(L, resource, blip);
}

int BlipsAttach(lua_State* L, Resource& resource) { return AttachBlip(L, resource, 1); }
int BlipsAttachVehicle(lua_State* L, Resource& resource) { return AttachBlip(L, resource, 2); }

// The entry behind a live handle, or null: destroyed, or its resource's entries erased.
LabelData* FindLabel(Resource& resource, const Marker& marker) {
  NetClient* net = resource.host->net();
  return marker.dead || net == nullptr ? nullptr : net->FindScriptLabel(marker.id);
}

BlipData* FindBlip(Resource& resource, const Marker& marker) {
  NetClient* net = resource.host->net();
  return marker.dead || net == nullptr ? nullptr : net->FindScriptBlip(marker.id);
}

Marker& CheckMarker(lua_State* L, const char* type) { return *static_cast<Marker*>(luaL_checkudata(L, 1, type)); }

int LabelSetText(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kLabelType);
  std::string text = LabelText(L, 2);
  if (LabelData* label = FindLabel(resource, marker)) label->text = std::move(text);
  return 0;
}

int LabelSetPosition(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kLabelType);
  const Vec3 position = CheckPosition(L, 2);
  if (LabelData* label = FindLabel(resource, marker)) label->position = position;
  return 0;
}

int LabelSetColor(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kLabelType);
  const int type = lua_type(L, 2);
  if (type != LUA_TNUMBER && type != LUA_TSTRING) luaL_typeerror(L, 2, "number or string");
  const uint32_t colour = ParseColor(L, 2);
  if (LabelData* label = FindLabel(resource, marker)) label->colour = colour;
  return 0;
}

int LabelDestroy(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kLabelType);
  if (marker.dead) return 0;
  marker.dead = true;
  if (NetClient* net = resource.host->net()) net->EraseScriptLabel(marker.id);
  resource.labelIds.erase(marker.id);
  return 0;
}

int BlipSetPosition(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kBlipType);
  const Vec3 position = CheckPosition(L, 2);
  if (BlipData* blip = FindBlip(resource, marker)) {
    blip->position = position;
    blip->kind = 0;
  }
  return 0;
}

int BlipSetIcon(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kBlipType);
  const auto icon = static_cast<uint8_t>(std::clamp<lua_Integer>(CheckRoundedInteger(L, 2), 0, 255));
  uint8_t style = 0;
  const bool hasStyle = ReadByte(L, 3, style);
  if (BlipData* blip = FindBlip(resource, marker)) {
    blip->icon = icon;
    if (hasStyle) blip->style = style;
  }
  return 0;
}

int BlipDestroy(lua_State* L, Resource& resource) {
  Marker& marker = CheckMarker(L, kBlipType);
  if (marker.dead) return 0;
  marker.dead = true;
  if (NetClient* net = resource.host->net()) net->EraseScriptBlip(marker.id);
  resource.blipIds.erase(marker.id);
  return 0;
}

// handle.id reads the id; anything else is a method.
int IndexMarker(lua_State* L) {
  const auto* marker = static_cast<const Marker*>(lua_touserdata(L, 1));
  size_t size = 0;
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &size) : nullptr;
  if (key != nullptr && std::string_view(key, size) == "id") {
    lua_pushinteger(L, marker->id);
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}

int RefuseAssignment(lua_State* L) { return luaL_error(L, "a handle's fields are read-only"); }

void RegisterMarkerType(Resource& resource, const char* type, std::initializer_list<ApiEntryPoint> methods) {
  lua_State* L = resource.lua;
  luaL_newmetatable(L, type);
  lua_newtable(L);
  for (const ApiEntryPoint& method : methods) SetFunction(L, method.name, method.fn, &resource);
  // The type's global holds its methods, as Label.setText(handle, text); it makes no handles.
  lua_pushvalue(L, -1);
  lua_setglobal(L, type);
  lua_pushcclosure(L, IndexMarker, 1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, RefuseAssignment);
  lua_setfield(L, -2, "__newindex");
  lua_pushstring(L, type);
  lua_setfield(L, -2, "__name");
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
}

}  // namespace

void RegisterMarkerApi(Resource& resource) {
  RegisterMarkerType(resource, kLabelType,
                     {{"setText", ApiEntry<LabelSetText>},
                      {"setPosition", ApiEntry<LabelSetPosition>},
                      {"setColor", ApiEntry<LabelSetColor>},
                      {"destroy", ApiEntry<LabelDestroy>}});
  RegisterApiTable(resource, "labels", {{"create", ApiEntry<LabelsCreate>}, {"attach", ApiEntry<LabelsAttach>}});
  RegisterMarkerType(resource, kBlipType,
                     {{"setPosition", ApiEntry<BlipSetPosition>},
                      {"setIcon", ApiEntry<BlipSetIcon>},
                      {"destroy", ApiEntry<BlipDestroy>}});
  RegisterApiTable(resource, "blips",
                   {{"create", ApiEntry<BlipsCreate>},
                    {"attach", ApiEntry<BlipsAttach>},
                    {"attachVehicle", ApiEntry<BlipsAttachVehicle>}});
}

}  // namespace qor::client
