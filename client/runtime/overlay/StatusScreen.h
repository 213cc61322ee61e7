#pragma once
// The full-screen status screen and the brand line at the bottom of the screen; both need a current ImGui frame.

#include <string>
#include <string_view>

namespace qor::client {

class OverlayPlatform;

// The status screen's window: over the game's pages and the scripts' windows.
inline constexpr const char* kStatusScreenWindow = "##qor_status";

// Progress below 0: no bar.
void DrawLoadingScreen(std::string_view title, std::string_view detail, float alpha, float progress,
                       std::string_view webDomain);

// Hovered while input is captured, it underlines itself and a click opens the site.
void DrawBrandLine(float alpha, bool captured, std::string_view webDomain, const std::string& webSite,
                   OverlayPlatform& platform);

}  // namespace qor::client
