#pragma once
// The one value type that crosses between client scripts, the game server, pages and native calls.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qor {

struct ScriptValue {
  // Pairs in insertion order; keys are neither unique nor sorted. Built once, then shared.
  using Table = std::vector<std::pair<ScriptValue, ScriptValue>>;
  using TablePtr = std::shared_ptr<Table>;
  // The index is what code switches on: 0 nil, 1 boolean, 2 number, 3 string, 4 table.
  using Variant = std::variant<std::monostate, bool, double, std::string, TablePtr>;

  ScriptValue() = default;
  ScriptValue(std::string text) : value(std::move(text)) {}
  ScriptValue(const char* text) : value(std::string(text)) {}
  explicit ScriptValue(bool flag) : value(flag) {}
  explicit ScriptValue(double number) : value(number) {}
  explicit ScriptValue(TablePtr table) : value(std::move(table)) {}

  size_t index() const { return value.index(); }
  bool IsNil() const { return value.index() == 0; }
  bool IsBool() const { return value.index() == 1; }
  bool IsNumber() const { return value.index() == 2; }
  bool IsString() const { return value.index() == 3; }
  bool IsTable() const { return value.index() == 4; }

  // Reading an alternative the value does not hold throws the variant's bad access.
  bool AsBool() const { return std::get<bool>(value); }
  double AsNumber() const { return std::get<double>(value); }
  const std::string& AsString() const { return std::get<std::string>(value); }
  const Table& AsTable() const { return *std::get<TablePtr>(value); }
  const TablePtr& TableRef() const { return std::get<TablePtr>(value); }

  Variant value;
};

using ScriptValues = std::vector<ScriptValue>;

// Limits shared by the wire and Lua forms.
inline constexpr size_t kMaxScriptValues = 32;        // values in one list
inline constexpr int kMaxTableDepth = 16;             // a table sits at depth 0 to 15
inline constexpr size_t kMaxTablePairs = 4096;        // pairs in one table
inline constexpr size_t kMaxWireStringBytes = 16384;  // bytes in one string on the wire

// One conversion from Lua may meet the same sub-table many times (shared or cyclic); every visit costs its
// pairs, so a whole conversion is bounded as well as each table: 4096 rows of 255 values fit.
inline constexpr size_t kConversionPairBudget = size_t{1} << 20;
inline constexpr size_t kConversionByteBudget = size_t{16} << 20;

}  // namespace qor
