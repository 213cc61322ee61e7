#include "client/scripts/NativeAnswer.h"

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "client/scripts/ScriptValueJson.h"
#include "shared/HexDigit.h"
#include "shared/Utf.h"

namespace qor::client {
namespace {

// JSON's grammar without its rule that strings are UTF-8.
class AnswerReader {
 public:
  explicit AnswerReader(std::string_view text) : text_(text) {}

  bool Consume(char c) {
    SkipSpace();
    if (pos_ == text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool AtEnd() {
    SkipSpace();
    return pos_ == text_.size();
  }

  bool Value(int depth, ScriptValue& out) {
    SkipSpace();
    if (pos_ == text_.size()) return false;
    const char c = text_[pos_];
    if (c == '[' || c == '{') {
      if (depth >= kMaxTableDepth) {
        out = {};
        return SkipContainer();
      }
      return c == '[' ? Array(depth, out) : Object(depth, out);
    }
    if (c == '"') {
      std::string text;
      if (!String(text)) return false;
      out = ScriptValue(std::move(text));
      return true;
    }
    return Scalar(out);
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool Array(int depth, ScriptValue& out) {
    ++pos_;
    auto table = std::make_shared<ScriptValue::Table>();
    if (!Consume(']')) {
      do {
        // Read straight into its place (GCC takes a moved ScriptValue for maybe uninitialised).
        auto& [key, element] = table->emplace_back();
        key.value = static_cast<double>(table->size());
        if (!Value(depth + 1, element)) return false;
      } while (Consume(','));
      if (!Consume(']')) return false;
    }
    out = ScriptValue(std::move(table));
    return true;
  }

  bool Object(int depth, ScriptValue& out) {
    ++pos_;
    // Sorted, and the later of two equal keys wins, as with the strict reader.
    std::map<std::string, ScriptValue> members;
    if (!Consume('}')) {
      do {
        SkipSpace();
        std::string key;
        ScriptValue value;
        if (pos_ == text_.size() || text_[pos_] != '"' || !String(key) || !Consume(':') || !Value(depth + 1, value))
          return false;
        members.insert_or_assign(std::move(key), std::move(value));
      } while (Consume(','));
      if (!Consume('}')) return false;
    }
    auto table = std::make_shared<ScriptValue::Table>();
    for (auto& [key, value] : members) table->emplace_back(ScriptValue(key), std::move(value));
    out = ScriptValue(std::move(table));
    return true;
  }

  // A container too deep to keep, stepped over without recursion.
  bool SkipContainer() {
    std::string closers;
    do {
      SkipSpace();
      if (pos_ == text_.size()) return false;
      const char c = text_[pos_];
      if (c == '[' || c == '{') {
        closers.push_back(c == '[' ? ']' : '}');
        ++pos_;
      } else if (c == ']' || c == '}') {
        if (closers.back() != c) return false;
        closers.pop_back();
        ++pos_;
      } else if (c == ',' || c == ':') {
        ++pos_;
      } else {
        ScriptValue ignored;
        if (!Value(0, ignored)) return false;
      }
    } while (!closers.empty());
    return true;
  }

  bool Hex4(uint32_t& code) {
    if (text_.size() - pos_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(text_[pos_++]);
      if (digit < 0) return false;
      code = code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
  }

  bool Escape(std::string& out) {
    if (pos_ == text_.size()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    uint32_t code = 0;
    if (!Hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return false;
      pos_ += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, code);
    return true;
  }

  bool String(std::string& out) {
    ++pos_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;  // control characters come escaped
      if (c != '\\') {
        out.push_back(c);
      } else if (!Escape(out)) {
        return false;
      }
    }
    return false;
  }

  bool Scalar(ScriptValue& out) {
    for (const auto& [word, value] :
         {std::pair{std::string_view("true"), ScriptValue(true)}, {"false", ScriptValue(false)}, {"null", {}}}) {
      if (text_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        out = value;
        return true;
      }
    }
    // A number is ASCII: the strict reader decides its form and its value.
    const size_t start = pos_;
    while (pos_ < text_.size() && std::string_view("+-.0123456789eE").find(text_[pos_]) != std::string_view::npos)
      ++pos_;
    if (pos_ == start) return false;
    const nlohmann::json number = nlohmann::json::parse(std::string(text_.substr(start, pos_ - start)), nullptr, false);
    if (!number.is_number()) return false;
    out = JsonToScriptValue(number);
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<ScriptValues> ParseNativeAnswer(std::string_view text) {
  AnswerReader reader(text);
  if (!reader.Consume('[')) return std::nullopt;
  ScriptValues values;
  if (!reader.Consume(']')) {
    do {
      // Each value stands alone, at the outermost depth.
      ScriptValue value;
      if (!reader.Value(0, value)) return std::nullopt;
      values.push_back(std::move(value));
    } while (reader.Consume(','));
    if (!reader.Consume(']')) return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
  return values;
}

}  // namespace qor::client
