#include "platform/cef/chromium/DevToolsInput.h"

#include <string>

#include "platform/cef/chromium/KeyboardLayout.h"
#include "shared/Utf.h"

namespace cef_chromium {
namespace {

// DevTools' modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8.
int Modifiers(uint32_t flags) {
  int bits = 0;
  if (flags & EVENTFLAG_ALT_DOWN) bits |= 1;
  if (flags & EVENTFLAG_CONTROL_DOWN) bits |= 2;
  if (flags & EVENTFLAG_COMMAND_DOWN) bits |= 4;
  if (flags & EVENTFLAG_SHIFT_DOWN) bits |= 8;
  return bits;
}

// DevTools' held buttons: left 1, right 2, middle 4.
int Buttons(uint32_t flags) {
  int bits = 0;
  if (flags & EVENTFLAG_LEFT_MOUSE_BUTTON) bits |= 1;
  if (flags & EVENTFLAG_RIGHT_MOUSE_BUTTON) bits |= 2;
  if (flags & EVENTFLAG_MIDDLE_MOUSE_BUTTON) bits |= 4;
  return bits;
}

nlohmann::json Mouse(const char* type, const CefMouseEvent& event) {
  return {{"type", type},
          {"x", event.x},
          {"y", event.y},
          {"modifiers", Modifiers(event.modifiers)},
          {"buttons", Buttons(event.modifiers)}};
}

bool IsLead(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrail(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

template <typename T, size_t N>
const char* Find(const T (&table)[N], int value) {
  for (const T& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return nullptr;
}

struct Named {
  int value;
  const char* name;
};

// Set-1 scan codes as Windows reports them, 0xE000 marking the extended ones.
// clang-format off
constexpr Named kCodes[] = {
    {0x0001, "Escape"}, {0x0002, "Digit1"}, {0x0003, "Digit2"}, {0x0004, "Digit3"}, {0x0005, "Digit4"},
    {0x0006, "Digit5"}, {0x0007, "Digit6"}, {0x0008, "Digit7"}, {0x0009, "Digit8"}, {0x000A, "Digit9"},
    {0x000B, "Digit0"}, {0x000C, "Minus"}, {0x000D, "Equal"}, {0x000E, "Backspace"}, {0x000F, "Tab"},
    {0x0010, "KeyQ"}, {0x0011, "KeyW"}, {0x0012, "KeyE"}, {0x0013, "KeyR"}, {0x0014, "KeyT"}, {0x0015, "KeyY"},
    {0x0016, "KeyU"}, {0x0017, "KeyI"}, {0x0018, "KeyO"}, {0x0019, "KeyP"}, {0x001A, "BracketLeft"},
    {0x001B, "BracketRight"}, {0x001C, "Enter"}, {0x001D, "ControlLeft"}, {0x001E, "KeyA"}, {0x001F, "KeyS"},
    {0x0020, "KeyD"}, {0x0021, "KeyF"}, {0x0022, "KeyG"}, {0x0023, "KeyH"}, {0x0024, "KeyJ"}, {0x0025, "KeyK"},
    {0x0026, "KeyL"}, {0x0027, "Semicolon"}, {0x0028, "Quote"}, {0x0029, "Backquote"}, {0x002A, "ShiftLeft"},
    {0x002B, "Backslash"}, {0x002C, "KeyZ"}, {0x002D, "KeyX"}, {0x002E, "KeyC"}, {0x002F, "KeyV"}, {0x0030, "KeyB"},
    {0x0031, "KeyN"}, {0x0032, "KeyM"}, {0x0033, "Comma"}, {0x0034, "Period"}, {0x0035, "Slash"},
    {0x0036, "ShiftRight"}, {0x0037, "NumpadMultiply"}, {0x0038, "AltLeft"}, {0x0039, "Space"}, {0x003A, "CapsLock"},
    {0x003B, "F1"}, {0x003C, "F2"}, {0x003D, "F3"}, {0x003E, "F4"}, {0x003F, "F5"}, {0x0040, "F6"}, {0x0041, "F7"},
    {0x0042, "F8"}, {0x0043, "F9"}, {0x0044, "F10"}, {0x0045, "Pause"}, {0x0046, "ScrollLock"}, {0x0047, "Numpad7"},
    {0x0048, "Numpad8"}, {0x0049, "Numpad9"}, {0x004A, "NumpadSubtract"}, {0x004B, "Numpad4"}, {0x004C, "Numpad5"},
    {0x004D, "Numpad6"}, {0x004E, "NumpadAdd"}, {0x004F, "Numpad1"}, {0x0050, "Numpad2"}, {0x0051, "Numpad3"},
    {0x0052, "Numpad0"}, {0x0053, "NumpadDecimal"}, {0x0056, "IntlBackslash"}, {0x0057, "F11"}, {0x0058, "F12"},
    {0x0059, "NumpadEqual"}, {0x0064, "F13"}, {0x0065, "F14"}, {0x0066, "F15"}, {0x0067, "F16"}, {0x0068, "F17"},
    {0x0069, "F18"}, {0x006A, "F19"}, {0x006B, "F20"}, {0x006C, "F21"}, {0x006D, "F22"}, {0x006E, "F23"},
    {0x0070, "KanaMode"}, {0x0071, "Lang2"}, {0x0072, "Lang1"}, {0x0073, "IntlRo"}, {0x0076, "F24"},
    {0x0079, "Convert"}, {0x007B, "NonConvert"}, {0x007D, "IntlYen"}, {0x007E, "NumpadComma"},
    {0xE010, "MediaTrackPrevious"}, {0xE019, "MediaTrackNext"}, {0xE01C, "NumpadEnter"}, {0xE01D, "ControlRight"},
    {0xE020, "AudioVolumeMute"}, {0xE021, "LaunchApp2"}, {0xE022, "MediaPlayPause"}, {0xE024, "MediaStop"},
    {0xE02E, "AudioVolumeDown"}, {0xE030, "AudioVolumeUp"}, {0xE032, "BrowserHome"}, {0xE035, "NumpadDivide"},
    {0xE037, "PrintScreen"}, {0xE038, "AltRight"}, {0xE045, "NumLock"}, {0xE047, "Home"}, {0xE048, "ArrowUp"},
    {0xE049, "PageUp"}, {0xE04B, "ArrowLeft"}, {0xE04D, "ArrowRight"}, {0xE04F, "End"}, {0xE050, "ArrowDown"},
    {0xE051, "PageDown"}, {0xE052, "Insert"}, {0xE053, "Delete"}, {0xE05B, "MetaLeft"}, {0xE05C, "MetaRight"},
    {0xE05D, "ContextMenu"}, {0xE05E, "Power"}, {0xE05F, "Sleep"}, {0xE063, "WakeUp"}, {0xE065, "BrowserSearch"},
    {0xE066, "BrowserFavorites"}, {0xE067, "BrowserRefresh"}, {0xE068, "BrowserStop"}, {0xE069, "BrowserForward"},
    {0xE06A, "BrowserBack"}, {0xE06B, "LaunchApp1"}, {0xE06C, "LaunchMail"}, {0xE06D, "MediaSelect"},
};
// clang-format on

// Virtual keys that type nothing, with the DOM's names; F1 to F24 are made below.
// clang-format off
constexpr Named kNamedKeys[] = {
    {0x03, "Cancel"}, {0x08, "Backspace"}, {0x09, "Tab"}, {0x0C, "Clear"}, {0x0D, "Enter"}, {0x10, "Shift"},
    {0x11, "Control"}, {0x12, "Alt"}, {0x13, "Pause"}, {0x14, "CapsLock"}, {0x15, "KanaMode"}, {0x17, "JunjaMode"},
    {0x18, "FinalMode"}, {0x19, "KanjiMode"}, {0x1B, "Escape"}, {0x1C, "Convert"}, {0x1D, "NonConvert"},
    {0x1E, "Accept"}, {0x1F, "ModeChange"}, {0x21, "PageUp"}, {0x22, "PageDown"}, {0x23, "End"}, {0x24, "Home"},
    {0x25, "ArrowLeft"}, {0x26, "ArrowUp"}, {0x27, "ArrowRight"}, {0x28, "ArrowDown"}, {0x29, "Select"},
    {0x2A, "Print"}, {0x2B, "Execute"}, {0x2C, "PrintScreen"}, {0x2D, "Insert"}, {0x2E, "Delete"}, {0x2F, "Help"},
    {0x5B, "Meta"}, {0x5C, "Meta"}, {0x5D, "ContextMenu"}, {0x5F, "Standby"}, {0x90, "NumLock"},
    {0x91, "ScrollLock"}, {0xA0, "Shift"}, {0xA1, "Shift"}, {0xA2, "Control"}, {0xA3, "Control"}, {0xA4, "Alt"},
    {0xA5, "Alt"}, {0xA6, "BrowserBack"}, {0xA7, "BrowserForward"}, {0xA8, "BrowserRefresh"}, {0xA9, "BrowserStop"},
    {0xAA, "BrowserSearch"}, {0xAB, "BrowserFavorites"}, {0xAC, "BrowserHome"}, {0xAD, "AudioVolumeMute"},
    {0xAE, "AudioVolumeDown"}, {0xAF, "AudioVolumeUp"}, {0xB0, "MediaTrackNext"}, {0xB1, "MediaTrackPrevious"},
    {0xB2, "MediaStop"}, {0xB3, "MediaPlayPause"}, {0xB4, "LaunchMail"}, {0xE5, "Process"}, {0xF6, "Attn"},
    {0xF7, "CrSel"}, {0xF8, "ExSel"}, {0xF9, "EraseEof"}, {0xFA, "Play"}, {0xFB, "ZoomToggle"}, {0xFE, "Clear"},
};
// clang-format on

// The key of a character event: the character, or for the control characters that keys type, that key.
std::string CharacterKey(const std::string& text, char16_t unit, uint32_t modifiers) {
  switch (unit) {
    case 0x08:
    case 0x7F:  // Ctrl+Backspace
      return "Backspace";
    case 0x09:
      return "Tab";
    case 0x0A:  // Ctrl+Enter
    case 0x0D:
      return "Enter";
    case 0x1B:
      return "Escape";
  }
  if (unit >= 0x01 && unit <= 0x1A) {  // Ctrl with a letter
    bool upper = ((modifiers & EVENTFLAG_SHIFT_DOWN) != 0) != ((modifiers & EVENTFLAG_CAPS_LOCK_ON) != 0);
    return std::string(1, static_cast<char>(unit - 1 + (upper ? 'A' : 'a')));
  }
  return unit < 0x20 ? "Unidentified" : text;
}

}  // namespace

nlohmann::json MouseMoveParams(const CefMouseEvent& event) {
  nlohmann::json params = Mouse("mouseMoved", event);
  int held = params["buttons"];
  params["button"] = held & 1 ? "left" : held & 2 ? "right" : held & 4 ? "middle" : "none";
  return params;
}

nlohmann::json MouseClickParams(const CefMouseEvent& event, cef_mouse_button_type_t button, bool mouseUp,
                                int clickCount) {
  nlohmann::json params = Mouse(mouseUp ? "mouseReleased" : "mousePressed", event);
  params["button"] = button == MBT_LEFT ? "left" : button == MBT_RIGHT ? "right" : "middle";
  params["clickCount"] = clickCount;
  return params;
}

nlohmann::json MouseWheelParams(const CefMouseEvent& event, int deltaX, int deltaY) {
  nlohmann::json params = Mouse("mouseWheel", event);
  // The framework's positive delta scrolls up (away from the user); DevTools' scrolls down.
  params["deltaX"] = -deltaX;
  params["deltaY"] = -deltaY;
  return params;
}

std::string_view DomCode(int nativeKeyCode) {
  int scanCode = (nativeKeyCode >> 16) & 0xFF;
  if (nativeKeyCode & (1 << 24)) scanCode |= 0xE000;
  const char* code = Find(kCodes, scanCode);
  return code ? code : "";
}

std::string DomKey(int windowsKeyCode, int nativeKeyCode, uint32_t modifiers) {
  if (windowsKeyCode >= 0x70 && windowsKeyCode <= 0x87) return "F" + std::to_string(windowsKeyCode - 0x6F);
  if (const char* name = Find(kNamedKeys, windowsKeyCode)) return name;
  bool shift = modifiers & EVENTFLAG_SHIFT_DOWN, capsLock = modifiers & EVENTFLAG_CAPS_LOCK_ON;
  bool altGraph =
      (modifiers & EVENTFLAG_ALTGR_DOWN) || ((modifiers & EVENTFLAG_CONTROL_DOWN) && (modifiers & EVENTFLAG_ALT_DOWN));
  int scanCode = (nativeKeyCode >> 16) & 0xFF;
  PrintedKey printed = PrintedByKey(windowsKeyCode, scanCode, shift, altGraph, capsLock);
  // A key that types nothing with AltGr is the key without it.
  if (altGraph && !printed.dead && printed.text.empty()) {
    printed = PrintedByKey(windowsKeyCode, scanCode, shift, false, capsLock);
  }
  // The number pad types the same everywhere; some layouts leave it out.
  if (printed.text.empty() && windowsKeyCode >= 0x60 && windowsKeyCode <= 0x6F && windowsKeyCode != 0x6C) {
    printed.text = "0123456789*+ -./"[windowsKeyCode - 0x60];
  }
  if (printed.dead) return "Dead";
  if (printed.text.empty() || static_cast<unsigned char>(printed.text[0]) < 0x20) return "Unidentified";
  return printed.text;
}

std::optional<nlohmann::json> KeyInput::Params(const CefKeyEvent& event) {
  const char* type = event.type == KEYEVENT_RAWKEYDOWN ? "rawKeyDown"
                     : event.type == KEYEVENT_KEYDOWN  ? "keyDown"
                     : event.type == KEYEVENT_KEYUP    ? "keyUp"
                                                       : "char";
  nlohmann::json params = {{"type", type},
                           {"modifiers", Modifiers(event.modifiers)},
                           {"windowsVirtualKeyCode", event.windows_key_code},
                           {"nativeVirtualKeyCode", event.native_key_code},
                           {"isSystemKey", event.is_system_key != 0}};
  std::string_view code = DomCode(event.native_key_code);
  params["code"] = code;
  if (code.rfind("Numpad", 0) == 0) params["isKeypad"] = true;
  for (std::string_view modifier : {"Shift", "Control", "Alt", "Meta"}) {
    if (code.rfind(modifier, 0) != 0) continue;
    std::string_view side = code.substr(modifier.size());
    if (side == "Left" || side == "Right") params["location"] = side == "Left" ? 1 : 2;
  }
  if (event.type != KEYEVENT_CHAR) {
    params["key"] = DomKey(event.windows_key_code, event.native_key_code, event.modifiers);
    // Bit 30 of a key-down's lParam: the key was already down.
    if (event.type != KEYEVENT_KEYUP) params["autoRepeat"] = (event.native_key_code & (1 << 30)) != 0;
    return params;
  }
  char16_t unit = event.character;
  char32_t character = unit;
  if (IsLead(unit)) {
    lead_ = unit;
    return std::nullopt;
  }
  if (IsTrail(unit)) {
    if (!lead_) return std::nullopt;
    character = 0x10000 + ((static_cast<char32_t>(lead_) - 0xD800) << 10) + (unit - 0xDC00);
  }
  lead_ = 0;  // a first half that no second followed is dropped
  std::string text;
  qor::AppendUtf8(text, character);
  params["text"] = text;
  if (event.unmodified_character == event.character) {
    params["unmodifiedText"] = text;
  } else if (!IsLead(event.unmodified_character) && !IsTrail(event.unmodified_character)) {
    std::string unmodified;
    qor::AppendUtf8(unmodified, event.unmodified_character);
    params["unmodifiedText"] = unmodified;
  }
  params["key"] = CharacterKey(text, unit, event.modifiers);
  // Windows types AltGr characters with Control and Alt held, and inserts them; Chromium on Linux inserts no
  // text that came with Control.
  if (character >= 0x20 && character != 0x7F && (event.modifiers & EVENTFLAG_CONTROL_DOWN)) {
    params["modifiers"] = Modifiers(event.modifiers & ~(EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN));
  }
  return params;
}

}  // namespace cef_chromium
