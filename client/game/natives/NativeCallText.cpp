#include "client/game/natives/NativeCallText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/AsciiText.h"
#include "shared/IntegerText.h"

namespace qor::client {
namespace {

bool IsIdentifierByte(char c, bool dotsAllowed) {
  return IsAsciiLetterOrDigit(c) || c == '_' || (dotsAllowed && c == '.');
}

void AppendLuaString(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      // Always three digits, so a digit that follows can't join the escape.
      out += fmt::format("\\{:03}", byte);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  out += '"';
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

bool IsLuaIdentifierPath(std::string_view text, bool dotsAllowed) {
  if (text.empty() || text.size() > 64 || (text[0] >= '0' && text[0] <= '9')) return false;
  for (const char c : text)
    if (!IsIdentifierByte(c, dotsAllowed)) return false;
  return true;
}

bool ScriptValueToLua(const ScriptValue& value, std::string& out) {
  switch (value.index()) {
    case 0:
      out += "nil";
      return true;
    case 1:
      out += value.AsBool() ? "true" : "false";
      return true;
    case 2:
      if (!std::isfinite(value.AsNumber())) return false;
      out += fmt::format("{:.17g}", value.AsNumber());
      return true;
    case 3:
      AppendLuaString(value.AsString(), out);
      return true;
    case 4: {
      double xyz[3] = {0, 0, 0};
      int counted = 0;
      for (const auto& [key, item] : value.AsTable()) {
        if (!key.IsString() || !item.IsNumber()) continue;
        const std::string& k = key.AsString();
        if (k != "x" && k != "y" && k != "z") continue;
        // A NaN or infinity would print as a bare word, which Lua reads as a variable.
        if (!std::isfinite(item.AsNumber())) return false;
        xyz[k[0] - 'x'] = item.AsNumber();
        ++counted;
      }
      if (counted != 3) return false;
      out += fmt::format("Math:newVector({:.9g}, {:.9g}, {:.9g})", xyz[0], xyz[1], xyz[2]);
      return true;
    }
  }
  return false;
}

bool NativeArgsText(const std::vector<ScriptValue>& args, std::string& out) {
  std::string text;
  for (const ScriptValue& arg : args) {
    text += ", ";
    if (!ScriptValueToLua(arg, text)) return false;
  }
  out = std::move(text);
  return true;
}

int32_t ParseTargetNumber(std::string_view text) {
  return static_cast<int32_t>(
      ParseLeadingInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

NativeTarget ParseNativeTarget(std::string_view target) {
  NativeTarget t;
  if (target == "player") {
    t.kind = NativeTargetKind::Player;
  } else if (StartsWith(target, "ped:") || StartsWith(target, "vehicle:")) {
    const bool ped = target[0] == 'p';
    t.kind = ped ? NativeTargetKind::Ped : NativeTargetKind::Vehicle;
    t.rest = std::string(target.substr(ped ? 4 : 8));
    t.id = static_cast<uint32_t>(ParseTargetNumber(t.rest));
  } else if (IsLuaIdentifierPath(target, true) && (StartsWith(target, "game.") || StartsWith(target, "ai.")) &&
             std::count(target.begin(), target.end(), '.') == 1 &&
             IsLuaIdentifierPath(target.substr(target.find('.') + 1), false)) {
    t.kind = NativeTargetKind::Global;
  }
  return t;
}

std::string PedExpression(const std::string& entityName) {
  std::string out = "game.entitywrapper:GetEntityByName(";
  AppendLuaString(entityName, out);
  return out + ")";
}

std::string VehicleExpression(uint32_t id) {
  return fmt::format("game.entitywrapper:GetEntityByName(\"qor_vehicle_{}\")", id);
}

std::string NativeLabel(std::string_view target) {
  std::string label;
  for (const char c : target)
    if (IsIdentifierByte(c, true) || c == ':') label += c;
  return label;
}

// Runs in the game's own Lua (5.1 there): only what that version has.
const std::string_view kNativePrelude = R"lua(
if __qor_json == nil then
  local function esc(s)
    return (string.gsub(s, '[%c"\\]', function(c) return string.format('\\u%04x', string.byte(c)) end))
  end
  local function num(v, f)
    if v ~= v or v == math.huge or v == -math.huge then return 'null' end
    return string.format(f, v)
  end
  local enc
  enc = function(v, d)
    local t = type(v)
    if t == 'number' then
      return num(v, '%.17g')
    elseif t == 'boolean' then
      return tostring(v)
    elseif t == 'string' then
      return '"' .. esc(v) .. '"'
    elseif t == 'table' then
      if d > 4 then return 'null' end
      local parts = {}
      if #v > 0 then
        for i = 1, #v do parts[i] = enc(v[i], d + 1) end
        return '[' .. table.concat(parts, ',') .. ']'
      end
      for k, x in pairs(v) do parts[#parts + 1] = '"' .. esc(tostring(k)) .. '":' .. enc(x, d + 1) end
      return '{' .. table.concat(parts, ',') .. '}'
    elseif t == 'userdata' then
      local ok, x = pcall(function() return v.x end)
      if ok and type(x) == 'number' then
        return '{"x":' .. num(v.x, '%.9g') .. ',"y":' .. num(v.y, '%.9g') .. ',"z":' .. num(v.z, '%.9g') .. '}'
      end
      return '"' .. esc(tostring(v)) .. '"'
    end
    return 'null'
  end
  function __qor_json(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[i] = enc((select(i, ...)), 0) end
    return '[' .. table.concat(parts, ',') .. ']'
  end
end
)lua";

std::string NativeChunk(std::string_view expression, std::string_view label, std::string_view function,
                        std::string_view argsText) {
  std::string chunk(kNativePrelude);
  chunk += fmt::format(
      "local o = {0}\nif o == nil then error('{1}: not there (streamed out?)') end\nlocal f = o.{2}\n"
      "if f == nil then error('{1} has no function {2}') end\nreturn __qor_json(f(o{3}))",
      expression, label, function, argsText);
  return chunk;
}

bool CameraOnPlayerChunk(const Vec3& offset, const Vec3& target, float time, std::string& out) {
  for (float v : {offset.x, offset.y, offset.z, target.x, target.y, target.z, time})
    if (!std::isfinite(v)) return false;
  out = fmt::format(
      "game.cameramanager:GetPlayerMainCamera(0):LockSetActor(game.game:GetActivePlayer(), Math:newVector({}, {}, "
      "{}), Math:newVector({}, {}, {}), {})",
      offset.x, offset.y, offset.z, target.x, target.y, target.z, time);
  return true;
}

}  // namespace qor::client
