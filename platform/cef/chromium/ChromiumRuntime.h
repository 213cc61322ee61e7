#pragma once
// The framework's browser process played by a headless Chromium reached over its DevTools protocol. It is the
// runtime in use when the framework library loaded from the `cef` folder is the Chromium one; the in-process
// runtime hands its process-level calls over to it then.

#include <chrono>
#include <functional>
#include <string_view>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "platform/cef/chromium/PngImage.h"

namespace cef_chromium {

// The name that the Chromium library file exports to select this runtime.
inline constexpr char kSelectExport[] = "qor_chromium_runtime";
// The environment variable with Chromium's DevTools WebSocket URL on loopback, set by whoever started it; read
// again at each connection, so that a Chromium started anew is found.
inline constexpr char kEndpointVariable[] = "QOR_DEVTOOLS_URL";

// Every wait of the runtime on Chromium.
struct Timeouts {
  std::chrono::milliseconds connect{10000};
  std::chrono::milliseconds call{10000};
};

bool Selected();
void SetTimeouts(const Timeouts& timeouts);
// For tests: how a paint frame's PNG becomes pixels (a slow decode, say); an empty function restores DecodePng.
using PngDecode = std::function<bool(std::string_view png, BgraImage& image, int maxWidth, int maxHeight)>;
void SetPngDecode(PngDecode decode);
// Starts the runtime without waiting for Chromium: connecting and making each page's target happen on a thread
// of the runtime's own, later.
bool Initialize(const CefSettings& settings, CefRefPtr<CefApp> application);
int ExitCode();
bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings);

}  // namespace cef_chromium
