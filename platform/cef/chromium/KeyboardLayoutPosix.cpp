#include "platform/cef/chromium/KeyboardLayout.h"

namespace cef_chromium {

PrintedKey PrintedByKey(int virtualKey, int, bool shift, bool, bool capsLock) {
  struct Key {
    int virtualKey;
    char plain, shifted;
  };
  static constexpr Key kUs[] = {
      {0x20, ' ', ' '},  {0x30, '0', ')'}, {0x31, '1', '!'},  {0x32, '2', '@'},  {0x33, '3', '#'}, {0x34, '4', '$'},
      {0x35, '5', '%'},  {0x36, '6', '^'}, {0x37, '7', '&'},  {0x38, '8', '*'},  {0x39, '9', '('}, {0x6A, '*', '*'},
      {0x6B, '+', '+'},  {0x6D, '-', '-'}, {0x6E, '.', '.'},  {0x6F, '/', '/'},  {0xBA, ';', ':'}, {0xBB, '=', '+'},
      {0xBC, ',', '<'},  {0xBD, '-', '_'}, {0xBE, '.', '>'},  {0xBF, '/', '?'},  {0xC0, '`', '~'}, {0xDB, '[', '{'},
      {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0xE2, '\\', '|'},
  };
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    char letter = static_cast<char>(shift != capsLock ? virtualKey : virtualKey - 'A' + 'a');
    return {std::string(1, letter)};
  }
  if (virtualKey >= 0x60 && virtualKey <= 0x69) return {std::string(1, static_cast<char>('0' + virtualKey - 0x60))};
  for (const Key& key : kUs) {
    if (key.virtualKey == virtualKey) return {std::string(1, shift ? key.shifted : key.plain)};
  }
  return {};
}

}  // namespace cef_chromium
