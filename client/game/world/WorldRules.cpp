#include "client/game/world/WorldRules.h"

#include <fmt/format.h>

#include "shared/AsciiText.h"

namespace qor::client {
namespace {
bool IsNameByte(char c) { return IsAsciiLetterOrDigit(c) || c == '_'; }
}  // namespace

bool IsWeatherName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!IsNameByte(c)) return false;
  return true;
}

bool IsStyleName(std::string_view name) {
  for (char c : name)
    if (!IsNameByte(c)) return false;
  return true;
}

StartOptions ReadStartOptions(const std::string& start, const std::string& autostart) {
  return StartOptions{start != "menu", autostart != "0"};
}

std::string StartOptionsLine(const StartOptions& options) {
  return fmt::format("[client] new game starts: {}{}", options.freeRide ? "free ride" : "the story",
                     options.freeRide && options.autostart ? ", started automatically" : "");
}

std::string WorldRulesChunk(bool trafficOn, bool policeOn) {
  std::string chunk = "local guid = game.game:GetActivePlayer():GetGuid() ";
  chunk += policeOn ? "game.traffic:SetPolice(true) ai.police:IgnorePerson(guid, false) "
                    : "game.traffic:SetPolice(false) game.traffic:DespawnPolice() ai.police:IgnorePerson(guid, true) "
                      "ai.police:SetKnownPerson(guid, false) ai.police:DeactivateAllOffences(guid) ";
  chunk += trafficOn ? "game.traffic:SwitchGenerators(true) game.traffic:SwitchFarAmbient(true)"
                     : "game.traffic:SwitchGenerators(false) game.traffic:SwitchFarAmbient(false)";
  return chunk;
}

std::string WeatherChunk(const std::string& weather) {
  return fmt::format("game.gfx:SetWeatherTemplate(\"{}\")", weather);
}

std::string MoneyChunk(int32_t dollars) {
  const int64_t cents = static_cast<int64_t>(dollars) * 100;
  return fmt::format(
      "local p = game.game:GetActivePlayer() p:InventoryRemoveMoney(p:InventoryGetMoney()) if {0} > 0 then "
      "p:InventoryAddMoney({0}) end",
      cents);
}

std::string ControlStyleChunk(const std::string& style) {
  return fmt::format("game.game:GetActivePlayer():SetControlStyleStr(\"{}\")", style);
}

bool IsShopTranslocatorName(std::string_view name) {
  return name.size() >= 14 && name.find("_translocator_") != std::string_view::npos &&
         name.find('.') == std::string_view::npos;
}

}  // namespace qor::client
