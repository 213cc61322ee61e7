#include "shared/TextLookup.h"

#include <atomic>

namespace qor {
namespace {

constexpr std::array<Language, kLanguageCount> kLanguages = {{
    {"en", "English"},
    {"ru", "Русский"},
    {"de", "Deutsch"},
    {"es", "Español"},
    {"fr", "Français"},
    {"pt", "Português"},
    {"uk", "Українська"},
    {"pl", "Polski"},
    {"cs", "Čeština"},
    {"it", "Italiano"},
    {"tr", "Türkçe"},
}};

std::atomic<int> g_language{0};

}  // namespace

void SetLanguage(std::string_view code) {
  int index = 0;
  for (int i = 1; i < kLanguageCount; ++i) {
    if (code == kLanguages[static_cast<size_t>(i)].code) {
      index = i;
      break;
    }
  }
  g_language.store(index);
}

int CurrentLanguage() { return g_language.load(); }

const char* CurrentLanguageName() { return kLanguages[static_cast<size_t>(CurrentLanguage())].nativeName; }

std::span<const Language, kLanguageCount> LanguageList() { return kLanguages; }

const char* LookupText(TextTable table, int id, int language) {
  if (id < 0 || static_cast<size_t>(id) >= table.size()) return "";
  const TextRow& row = table[static_cast<size_t>(id)];
  if (language < 0 || language >= kLanguageCount) language = 0;
  const char* text = row.texts[static_cast<size_t>(language)];
  if (text == nullptr || *text == '\0') text = row.texts[0];
  return text != nullptr ? text : "";
}

}  // namespace qor
