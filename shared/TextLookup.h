#pragma once
// Fixed UI texts in 11 languages, English as the fallback.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace qor {

inline constexpr int kLanguageCount = 11;

struct Language {
  const char* code;
  const char* nativeName;
};

// One row of a program's text table; texts in language order, English first and always present.
// The id equals the row's position in its table.
struct TextRow {
  int id;
  std::array<const char*, kLanguageCount> texts;
};

using TextTable = std::span<const TextRow>;

// Exact, case-sensitive match of the codes of indices 1 to 10; anything else selects English.
void SetLanguage(std::string_view code);
int CurrentLanguage();
const char* CurrentLanguageName();
std::span<const Language, kLanguageCount> LanguageList();

// The text in `language`, or the English text when that entry is absent or empty.
const char* LookupText(TextTable table, int id, int language);

// Formats a looked-up text; a translation whose placeholders don't fit its arguments
// gives the raw text instead of an error.
template <typename... Args>
std::string FormatText(const char* text, Args&&... args) {
  try {
    return fmt::vformat(text, fmt::make_format_args(args...));
  } catch (const fmt::format_error&) {
    return text;
  }
}

// A program's Tr and TrFormat over its own table: each program names them once, as objects, e.g.
// `inline constexpr ProgramTr<LauncherTextTable> Tr{};`.
// Tr gives a row in the current language, English when that entry is empty.
template <TextTable (*Table)()>
struct ProgramTr {
  const char* operator()(int id) const { return LookupText(Table(), id, CurrentLanguage()); }
};

// TrFormat gives the row with the caller's arguments in place of its placeholders.
template <TextTable (*Table)()>
struct ProgramTrFormat {
  template <typename... Args>
  std::string operator()(int id, Args&&... args) const {
    return FormatText(ProgramTr<Table>{}(id), std::forward<Args>(args)...);
  }
};

}  // namespace qor
