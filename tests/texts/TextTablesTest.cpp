// Integrity of both programs' text tables, checked row by row in every language.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/runtime/ClientTexts.h"
#include "launcher/LauncherTexts.h"

namespace qor {
namespace {

// Unlike FormatText this throws on a text whose placeholders don't fit the arguments.
template <typename... Args>
std::string FormatStrict(const char* text, const Args&... args) {
  return fmt::vformat(text, fmt::make_format_args(args...));
}

std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> found;
  for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    found.emplace_back(text.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1));
  }
  return found;
}

// The arguments a row is documented to take, and what of them must show in the result.
struct Arguments {
  std::function<std::string(const char*)> format;
  std::vector<std::string> shown;
};

struct Table {
  const char* name;
  TextTable rows;
  size_t count;
  std::map<int, Arguments> arguments;  // every row with placeholders, none other
};

std::vector<Table> Tables() {
  return {
      {"client",
       client::ClientTextTable(),
       21,
       {
           {5,
            {[](const char* t) { return FormatStrict(t, 3, 7, "1.5 MB", "12.0 MB"); },
             {"3", "7", "1.5 MB", "12.0 MB"}}},
           {7, {[](const char* t) { return FormatStrict(t, 7, "12.0 MB"); }, {"7", "12.0 MB"}}},
           {8, {[](const char* t) { return FormatStrict(t, 512); }, {"512"}}},
           {9, {[](const char* t) { return FormatStrict(t, 1.26); }, {"1.3"}}},
           {15, {[](const char* t) { return FormatStrict(t, "Classic"); }, {"Classic"}}},
           {18, {[](const char* t) { return FormatStrict(t, "cheating"); }, {"cheating"}}},
       }},
      {"launcher",
       launcher::LauncherTextTable(),
       66,
       {
           {11, {[](const char* t) { return FormatStrict(t, "timed out"); }, {"timed out"}}},
           {37, {[](const char* t) { return FormatStrict(t, "v1.4.2", 35); }, {"v1.4.2", "v35"}}},
           {40, {[](const char* t) { return FormatStrict(t, 1.26, 10.0); }, {"1.3", "10.0"}}},
           {41, {[](const char* t) { return FormatStrict(t, 2, 9); }, {"2", "9"}}},
           {43, {[](const char* t) { return FormatStrict(t, "1.5.0"); }, {"1.5.0"}}},
           {44, {[](const char* t) { return FormatStrict(t, "1.5.0"); }, {"1.5.0"}}},
           {45, {[](const char* t) { return FormatStrict(t, "1.5.0"); }, {"1.5.0"}}},
           {46, {[](const char* t) { return FormatStrict(t, "disk full"); }, {"disk full"}}},
           {47, {[](const char* t) { return FormatStrict(t, "packs/car.sds"); }, {"packs/car.sds"}}},
           {52, {[](const char* t) { return FormatStrict(t, "file not found"); }, {"file not found"}}},
           {54, {[](const char* t) { return FormatStrict(t, "example.org", 27015); }, {"example.org:27015"}}},
           {64, {[](const char* t) { return FormatStrict(t, "connection refused"); }, {"connection refused"}}},
       }},
  };
}

TEST(TextTablesTest, EveryRowIsCompleteInEveryLanguage) {
  for (const Table& table : Tables()) {
    ASSERT_EQ(table.rows.size(), table.count) << table.name;
    for (size_t i = 0; i < table.rows.size(); ++i) {
      const TextRow& row = table.rows[i];
      EXPECT_EQ(row.id, static_cast<int>(i)) << table.name;
      for (int lang = 0; lang < kLanguageCount; ++lang) {
        const char* text = row.texts[static_cast<size_t>(lang)];
        EXPECT_TRUE(text != nullptr && *text != '\0')
            << table.name << " row " << i << " " << LanguageList()[static_cast<size_t>(lang)].code;
      }
    }
  }
}

TEST(TextTablesTest, TranslationsKeepThePlaceholdersOfTheEnglishText) {
  for (const Table& table : Tables()) {
    for (const TextRow& row : table.rows) {
      const auto english = Placeholders(row.texts[0]);
      EXPECT_EQ(!english.empty(), table.arguments.contains(row.id))
          << table.name << " row " << row.id << " placeholders and documented arguments disagree";
      for (int lang = 1; lang < kLanguageCount; ++lang) {
        const char* text = row.texts[static_cast<size_t>(lang)];
        if (text == nullptr) continue;  // reported above
        EXPECT_EQ(Placeholders(text), english)
            << table.name << " row " << row.id << " " << LanguageList()[static_cast<size_t>(lang)].code << ": " << text;
      }
    }
  }
}

TEST(TextTablesTest, EveryRowFormatsWithItsDocumentedArguments) {
  for (const Table& table : Tables()) {
    for (const TextRow& row : table.rows) {
      const auto args = table.arguments.find(row.id);
      for (int lang = 0; lang < kLanguageCount; ++lang) {
        const char* text = row.texts[static_cast<size_t>(lang)];
        if (text == nullptr) continue;
        const std::string where =
            fmt::format("{} row {} {}: {}", table.name, row.id, LanguageList()[static_cast<size_t>(lang)].code, text);
        try {
          if (args == table.arguments.end()) {
            EXPECT_EQ(FormatStrict(text), text) << where;  // a stray brace would throw or vanish
            continue;
          }
          const std::string result = args->second.format(text);
          for (const std::string& piece : args->second.shown) {
            EXPECT_NE(result.find(piece), std::string::npos) << where << " gave " << result << ", lacks " << piece;
          }
        } catch (const fmt::format_error& error) {
          ADD_FAILURE() << where << " throws " << error.what();
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor
