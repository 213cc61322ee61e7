#pragma once
// The launcher's HTTP(S) client on WinHTTP: synchronous, one session per worker thread, the body
// streamed to the caller block by block. Errors come back as short English texts.

#include <windows.h>
#include <winhttp.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qor::launcher {

struct HttpTimeouts {
  int resolveMs = 10000;
  int connectMs = 10000;
  int sendMs = 15000;
  int receiveMs = 15000;
};

// Both handles belong to one request; CloseHttpRequest closes the request first.
struct HttpRequestHandles {
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
};

// True asks for more, false ends the transfer with "cancelled".
using HttpBodySink = std::function<bool(const uint8_t* data, size_t size)>;

// A synchronous session, or null when WinHTTP cannot open one. The caller closes it.
HINTERNET WinHttpSession(const wchar_t* userAgent, const HttpTimeouts& timeouts = {});

// An open request for the URL, or an error text (the handles then stay null).
std::string OpenHttpRequest(HINTERNET session, const std::string& url, const wchar_t* verb,
                            HttpRequestHandles& handles);

void CloseHttpRequest(HttpRequestHandles& handles);

// GET with "Cache-Control: no-cache"; only status 200 reads the body. Empty text on success.
std::string HttpGet(HINTERNET session, const std::string& url, const HttpBodySink& sink);

}  // namespace qor::launcher
