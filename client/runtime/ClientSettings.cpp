#include "client/runtime/ClientSettings.h"

namespace qor::client {
namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

uint16_t ParseClientPort(std::string_view text) {
  constexpr int64_t kLongMax = 2147483647;
  constexpr int64_t kLongMin = -kLongMax - 1;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLongMax + 1) magnitude = kLongMax + 1;  // saturated; more digits change nothing
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > kLongMax) value = kLongMax;
  if (value < kLongMin) value = kLongMin;
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

}  // namespace qor::client
