#include "client/scripts/ScriptValueJson.h"

#include <fmt/format.h>

namespace qor {
namespace {

bool IsArray(const ScriptValue::Table& table) {
  for (size_t i = 0; i < table.size(); ++i) {
    const ScriptValue& key = table[i].first;
    if (!key.IsNumber() || key.AsNumber() != static_cast<double>(i + 1)) return false;
  }
  return true;
}

ScriptValue FromJson(const nlohmann::json& json, int depth) {
  switch (json.type()) {
    case nlohmann::json::value_t::boolean:
      return ScriptValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return ScriptValue(static_cast<double>(json.get<int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return ScriptValue(static_cast<double>(json.get<uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return ScriptValue(json.get<double>());
    case nlohmann::json::value_t::string:
      return ScriptValue(json.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
      if (depth >= kMaxTableDepth) return {};
      auto table = std::make_shared<ScriptValue::Table>();
      table->reserve(json.size());
      double key = 1;
      for (const auto& element : json) table->emplace_back(ScriptValue(key++), FromJson(element, depth + 1));
      return ScriptValue(std::move(table));
    }
    case nlohmann::json::value_t::object: {
      if (depth >= kMaxTableDepth) return {};
      auto table = std::make_shared<ScriptValue::Table>();
      table->reserve(json.size());
      for (const auto& [key, element] : json.items())
        table->emplace_back(ScriptValue(key), FromJson(element, depth + 1));
      return ScriptValue(std::move(table));
    }
    default:
      return {};
  }
}

}  // namespace

nlohmann::json ScriptValueToJson(const ScriptValue& value) {
  switch (value.index()) {
    case 1:
      return value.AsBool();
    case 2:
      return nlohmann::json(value.AsNumber());
    case 3:
      return value.AsString();
    case 4: {
      const ScriptValue::TablePtr& table = value.TableRef();
      if (table == nullptr || table->empty()) return nlohmann::json::object();
      if (IsArray(*table)) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& pair : *table) array.push_back(ScriptValueToJson(pair.second));
        return array;
      }
      nlohmann::json object = nlohmann::json::object();
      for (const auto& [key, item] : *table) {
        if (key.IsString()) {
          object[key.AsString()] = ScriptValueToJson(item);
        } else if (key.IsNumber()) {
          object[fmt::format("{}", key.AsNumber())] = ScriptValueToJson(item);
        }
      }
      return object;
    }
    default:
      return nullptr;
  }
}

ScriptValue JsonToScriptValue(const nlohmann::json& json) { return FromJson(json, 0); }

}  // namespace qor
