#pragma once
// Rules for outside text that becomes a path or a settings value, shared by both programs; no file-system
// access.

#include <string>
#include <string_view>

namespace qor {

// The path without its last element and the separators before it; the root is kept.
// Both '\' and '/' separate.
std::wstring ParentFolder(std::wstring_view path);

// Whether Windows opens a file or folder of this name as a device, whatever extension follows and whatever
// blanks end the stem ("nul.txt", "COM1 .log", "con.example.com_1"), in any case: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, and COM and LPT with a digit or a superscript 1-3.
bool IsDeviceName(std::wstring_view element);
// The same for narrow text, each byte taken as the character of that number (ASCII and Latin-1 alike).
bool IsDeviceName(std::string_view element);

// A byte below 0x20 or DEL: it would end a line of the settings file or cut a Windows path short.
bool HasControlByte(std::string_view text);
// The text without such bytes.
std::string WithoutControlBytes(std::string_view text);

}  // namespace qor
