#pragma once
// Reading DevTools messages without trusting their shape: a field that is missing or of another type reads as
// empty, so that an odd message is ignored instead of throwing on the reader thread.

#include <nlohmann/json.hpp>
#include <string>

namespace cef_chromium {

inline const nlohmann::json& Field(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kNone;
  if (!object.is_object()) return kNone;
  auto it = object.find(key);
  return it == object.end() ? kNone : *it;
}

inline std::string Text(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = Field(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

inline int Integer(const nlohmann::json& object, const char* key, int otherwise = 0) {
  const nlohmann::json& value = Field(object, key);
  return value.is_number_integer() ? value.get<int>() : otherwise;
}

inline bool Flag(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = Field(object, key);
  return value.is_boolean() && value.get<bool>();
}

}  // namespace cef_chromium
