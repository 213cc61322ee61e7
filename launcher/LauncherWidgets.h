#pragma once
// The launcher's own widgets, drawn on the window's draw list, and the text helpers they need.

#include <imgui.h>

#include <string>
#include <string_view>

namespace qor::launcher {

// A pill with a round arrow at its right end; true only when pressed while enabled.
bool StyledButton(const char* id, const char* label, ImVec2 size, bool accent, bool enabled);

// A sidebar row 218 x 42, 16 pixels in from the cursor.
bool SidebarItem(const char* label, bool selected);

// A fully rounded chip with the label at 15, 7; `fill` and `text` are the caller's colours.
bool ChipButton(const char* id, const char* label, ImU32 fill, ImU32 text);

// A text that opens `url` with the system shell when clicked.
void TextLink(const char* text, const char* url);

// The system's upper-case mapping over the whole text.
std::string ToUpperUtf8(std::string_view text);

}  // namespace qor::launcher
