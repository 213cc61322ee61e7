// ui: a thin immediate-mode layer over the overlay's Dear ImGui. Outside an ImGui frame (a
// resource's top level, or no overlay at all) it draws nothing and hands values back unchanged.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>

#include "client/scripts/ScriptApi.h"
#include "shared/HexDigit.h"

namespace qor::client {
namespace {

using Resource = ClientScripts::Resource;

bool InFrame() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  return context != nullptr && context->WithinFrameScope;
}

int ToInt(double number) {
  return static_cast<int>(TruncateClamped(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// "Name##id": the text line "Name" before a full-width control whose id is "##id".
std::string DrawLabelAndId(std::string_view label) {
  const size_t split = label.find("##");
  const std::string_view visible = label.substr(0, split);
  if (!visible.empty()) ImGui::TextUnformatted(visible.data(), visible.data() + visible.size());
  ImGui::SetNextItemWidth(-1);
  return "##" + std::string(split == std::string_view::npos ? label : label.substr(split + 2));
}

// ImGui refuses an empty name or label (an empty id at a window's root); "##" shows the same nothing.
const char* NonEmpty(const std::string& label) { return label.c_str()[0] == '\0' ? "##" : label.c_str(); }

void PushString(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// Window names are global in ImGui: each resource's window gets an id of its own, so that one resource cannot
// draw into another's window. ImGui shows the title up to its first "##" and takes the id from the text after
// the last "###" (the whole title without one); the resource goes in front of that id, in hexadecimal so that
// no "###" of its name counts.
std::string ScopedWindowName(const std::string& resource, std::string_view title) {
  title = title.substr(0, title.find('\0'));  // all that ImGui reads of it
  const size_t last = title.rfind("###");
  const std::string_view id = last == std::string_view::npos ? title : title.substr(last + 3);
  std::string name(last == std::string_view::npos ? title : title.substr(0, last));
  name += "###";
  for (const char c : resource) AppendHexByte(name, static_cast<uint8_t>(c), HexCase::Lower);
  name += ':';
  name += id;
  return name;
}

// Widgets outside a window share ImGui's fallback window, where one resource's ids would meet another's.
class ResourceIdScope {
 public:
  explicit ResourceIdScope(const Resource& resource) {
    ImGui::PushID(resource.name.data(), resource.name.data() + resource.name.size());
  }
  ~ResourceIdScope() { ImGui::PopID(); }
  ResourceIdScope(const ResourceIdScope&) = delete;
  ResourceIdScope& operator=(const ResourceIdScope&) = delete;
};

int UiOnDraw(lua_State* L, Resource& resource) {
  CheckFunction(L, 1);
  resource.drawHandlers.push_back(MakeHandler(L, 1));
  return 0;
}

int UiSetInputEnabled(lua_State* L, Resource& resource) {
  resource.uiInputEnabled = CheckBoolean(L, 1);
  return 0;
}

int UiScreenSize(lua_State* L, Resource&) {
  float width = 0, height = 0;
  OverlayDisplaySize(width, height);
  lua_pushnumber(L, width);
  lua_pushnumber(L, height);
  return 2;
}

double NumberField(lua_State* L, int table, const char* key, double fallback) {
  const double value = lua_getfield(L, table, key) == LUA_TNUMBER ? lua_tonumber(L, -1) : fallback;
  lua_pop(L, 1);
  return value;
}

int UiWindow(lua_State* L, Resource& resource) {
  const std::string title(CheckString(L, 1));
  const bool hasOptions = lua_type(L, 2) == LUA_TTABLE;
  const int fnIndex = hasOptions || lua_isnoneornil(L, 2) ? 3 : 2;
  CheckFunction(L, fnIndex);
  double width = 0, height = 0, x = -1, y = -1;
  bool center = true;
  if (hasOptions) {
    width = NumberField(L, 2, "width", 0);
    height = NumberField(L, 2, "height", 0);
    x = NumberField(L, 2, "x", -1);
    y = NumberField(L, 2, "y", -1);
    if (lua_getfield(L, 2, "center") == LUA_TBOOLEAN) center = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  if (!InFrame()) return 0;
  if (const std::string refused = resource.host->NestingRefusal("ui.window"); !refused.empty()) {
    return luaL_error(L, "%s", refused.c_str());
  }

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float scale = display.y / 1080.0f;
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  if (width > 0 || height > 0) {
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width) * scale, static_cast<float>(height) * scale),
                             ImGuiCond_Always);
    flags |= ImGuiWindowFlags_NoResize;
  }
  if (x >= 0 && y >= 0) {
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x) * scale, static_cast<float>(y) * scale), ImGuiCond_Always);
    center = false;
  } else if (center) {
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  if (center || x >= 0) flags |= ImGuiWindowFlags_NoMove;
  if (ImGui::Begin(ScopedWindowName(resource.name, title).c_str(), nullptr, flags)) {
    const Handler body = MakeHandler(L, fnIndex);
    const ClientScripts::Nesting nested(*resource.host);
    resource.host->CallScriptHandler(resource, body, "ui.window");
  }
  ImGui::End();  // always, so that an error inside leaves ImGui's window stack whole
  return 0;
}

int UiText(lua_State* L, Resource&) {
  const std::string_view text = CheckString(L, 1);
  if (InFrame()) ImGui::TextUnformatted(text.data(), text.data() + text.size());
  return 0;
}

int UiTextColored(lua_State* L, Resource&) {
  const ImVec4 colour(static_cast<float>(CheckNumber(L, 1)), static_cast<float>(CheckNumber(L, 2)),
                      static_cast<float>(CheckNumber(L, 3)), 1.0f);
  const std::string_view text = CheckString(L, 4);
  if (!InFrame()) return 0;
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  return 0;
}

int UiInput(lua_State* L, Resource& resource) {
  const std::string_view label = CheckString(L, 1);
  const std::string_view text = lua_isnoneornil(L, 2) ? std::string_view() : CheckString(L, 2);
  const int maxLength = lua_isnoneornil(L, 3) ? 64 : static_cast<int>(TruncateClamped(CheckNumber(L, 3), 1, 1024));
  if (!InFrame()) return PushString(L, text), 1;
  std::string buffer(std::max(text.size(), static_cast<size_t>(maxLength)) + 1, '\0');
  std::copy(text.begin(), text.end(), buffer.begin());
  const ResourceIdScope scope(resource);
  const std::string id = DrawLabelAndId(label);
  ImGui::InputText(id.c_str(), buffer.data(), static_cast<size_t>(maxLength) + 1);
  PushString(L, std::string_view(buffer.c_str()));
  return 1;
}

int UiSliderInt(lua_State* L, Resource& resource) {
  const std::string_view label = CheckString(L, 1);
  int value = ToInt(CheckNumber(L, 2));
  const int low = ToInt(CheckNumber(L, 3));
  const int high = ToInt(CheckNumber(L, 4));
  if (InFrame()) {
    // ImGui's integer slider takes bounds of half the int range only (it subtracts them).
    constexpr int kMin = std::numeric_limits<int>::min() / 2, kMax = std::numeric_limits<int>::max() / 2;
    const ResourceIdScope scope(resource);
    const std::string id = DrawLabelAndId(label);
    ImGui::SliderInt(id.c_str(), &value, std::clamp(low, kMin, kMax), std::clamp(high, kMin, kMax), "%d", 0);
  }
  lua_pushinteger(L, value);
  return 1;
}

int UiCheckbox(lua_State* L, Resource& resource) {
  const std::string label(CheckString(L, 1));
  bool value = CheckBoolean(L, 2);
  if (InFrame()) {
    const ResourceIdScope scope(resource);
    ImGui::Checkbox(NonEmpty(label), &value);
  }
  lua_pushboolean(L, value);
  return 1;
}

int UiButton(lua_State* L, Resource& resource) {
  const std::string label(CheckString(L, 1));
  const float width = lua_isnoneornil(L, 2) ? 0.0f : static_cast<float>(CheckNumber(L, 2));
  bool pressed = false;
  if (InFrame()) {
    const ResourceIdScope scope(resource);
    pressed = ImGui::Button(NonEmpty(label), ImVec2(width, 0));
  }
  lua_pushboolean(L, pressed);
  return 1;
}

int UiCombo(lua_State* L, Resource& resource) {
  const std::string_view label = CheckString(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  const auto count = static_cast<lua_Integer>(lua_rawlen(L, 2));
  lua_Integer selected =
      lua_isnoneornil(L, 3) ? 1 : TruncateClamped(CheckNumber(L, 3), 1, std::max<lua_Integer>(count, 1));
  if (InFrame()) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(count));
    for (lua_Integer i = 1; i <= count; ++i) {
      size_t size = 0;
      const char* text = lua_rawgeti(L, 2, i) == LUA_TSTRING ? lua_tolstring(L, -1, &size) : "";
      items.emplace_back(text, size);
      lua_pop(L, 1);
    }
    const ResourceIdScope scope(resource);
    const std::string id = DrawLabelAndId(label);
    const char* preview = items.empty() ? "" : items[static_cast<size_t>(selected - 1)].c_str();
    if (ImGui::BeginCombo(id.c_str(), preview)) {
      for (lua_Integer i = 1; i <= count; ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(items[static_cast<size_t>(i - 1)].c_str(), i == selected)) selected = i;
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
  }
  lua_pushinteger(L, selected);
  return 1;
}

int UiSeparator(lua_State*, Resource&) {
  if (InFrame()) ImGui::Separator();
  return 0;
}

int UiSameLine(lua_State*, Resource&) {
  if (InFrame()) ImGui::SameLine(0, -1);
  return 0;
}

int UiSpacing(lua_State*, Resource&) {
  if (InFrame()) ImGui::Spacing();
  return 0;
}

}  // namespace

bool OverlayDisplaySize(float& width, float& height) {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  width = ImGui::GetIO().DisplaySize.x;
  height = ImGui::GetIO().DisplaySize.y;
  return true;
}

void BindUi(lua_State*, Resource& resource) {
  RegisterApiTable(resource, "ui",
                   {{"onDraw", ApiEntry<UiOnDraw>},
                    {"setInputEnabled", ApiEntry<UiSetInputEnabled>},
                    {"screenSize", ApiEntry<UiScreenSize>},
                    {"window", ApiEntry<UiWindow>},
                    {"text", ApiEntry<UiText>},
                    {"textColored", ApiEntry<UiTextColored>},
                    {"input", ApiEntry<UiInput>},
                    {"sliderInt", ApiEntry<UiSliderInt>},
                    {"checkbox", ApiEntry<UiCheckbox>},
                    {"button", ApiEntry<UiButton>},
                    {"combo", ApiEntry<UiCombo>},
                    {"separator", ApiEntry<UiSeparator>},
                    {"sameLine", ApiEntry<UiSameLine>},
                    {"spacing", ApiEntry<UiSpacing>}});
}

}  // namespace qor::client
