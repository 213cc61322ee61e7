#include "platform/cef/chromium/DevToolsMessage.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace cef_chromium {
namespace {

using Json = nlohmann::json;

// Where a screencast frame's or a screenshot reply's "data" string starts, as Chromium writes the two: that field
// first in its object, the object first in the message. 0 for any other message.
size_t DataStart(std::string_view text, const char*& holder) {
  constexpr std::string_view frame = R"({"method":"Page.screencastFrame","params":{"data":")";
  if (text.starts_with(frame)) {
    holder = "params";
    return frame.size();
  }
  constexpr std::string_view id = R"({"id":)", result = R"(,"result":{"data":")";
  if (!text.starts_with(id)) return 0;
  size_t at = id.size();
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == id.size() || text.substr(at, result.size()) != result) return 0;
  holder = "result";
  return at + result.size();
}

// True when every byte reads as itself inside a JSON string: printable ASCII, no escape. Anything else (a control
// character the parser refuses, UTF-8 it checks) takes the long way. Eight bytes at a time: it runs over megabytes
// on the reader thread, ahead of the small events queued behind them.
bool Plain(const char* begin, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  uint64_t bad = 0;
  const char* c = begin;
  for (; end - c >= 8; c += 8) {
    uint64_t word;
    std::memcpy(&word, c, sizeof word);
    const uint64_t escape = word ^ (kOnes * '\\');
    // A byte's high bit: past ASCII, below 0x20 (the subtraction borrows only from such a byte), or a backslash.
    bad |= word | ((word - kOnes * 0x20) & ~word) | ((escape - kOnes) & ~escape);
  }
  for (; c != end; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    bad |= (byte < 0x20 || byte >= 0x80 || byte == '\\') ? kHighs : 0;
  }
  return (bad & kHighs) == 0;
}

}  // namespace

Json ParseDevToolsMessage(std::string& text, size_t liftFrom) {
  const char* holder = nullptr;
  const size_t start = text.size() >= liftFrom ? DataStart(text, holder) : 0;
  if (start == 0) return Json::parse(text, nullptr, false);
  const char* begin = text.data() + start;
  const auto* quote = static_cast<const char*>(std::memchr(begin, '"', text.size() - start));
  if (!quote || !Plain(begin, quote)) return Json::parse(text, nullptr, false);
  const size_t end = static_cast<size_t>(quote - text.data());
  std::string rest = text.substr(0, start);
  rest.append(text, end);
  // A key given twice is read by the parser as its last; the field cut out must be the one it keeps.
  int holders = 0, datas = 0;
  auto count = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key) {
      if (depth == 1 && parsed == holder) ++holders;
      if (depth == 2 && parsed == "data") ++datas;
    }
    return true;
  };
  Json message = Json::parse(rest, count, false);
  Json& object = message.is_object() ? message[holder] : message;
  Json* data = object.is_object() ? &object["data"] : nullptr;
  if (holders != 1 || datas != 1 || !data || !data->is_string() || !data->get_ref<const std::string&>().empty()) {
    return Json::parse(text, nullptr, false);
  }
  // The field is cut out of the message in place, so that it costs no second buffer of its size.
  text.resize(end);
  text.erase(0, start);
  *data = std::move(text);
  return message;
}

}  // namespace cef_chromium
