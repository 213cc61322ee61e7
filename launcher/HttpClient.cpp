#include "launcher/HttpClient.h"

#include <fmt/format.h>

#include <vector>

#include "shared/Utf.h"

namespace qor::launcher {
namespace {

constexpr DWORD kHostChars = 256;
constexpr DWORD kPathChars = 4096;
constexpr DWORD kExtraChars = 4096;
constexpr DWORD kReadBlock = 65536;

std::string WithLastError(fmt::format_string<DWORD> format) { return fmt::format(format, GetLastError()); }

}  // namespace

HINTERNET WinHttpSession(const wchar_t* userAgent, const HttpTimeouts& timeouts) {
  HINTERNET session =
      WinHttpOpen(userAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) {
    session =
        WinHttpOpen(userAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (!session) return nullptr;
  WinHttpSetTimeouts(session, timeouts.resolveMs, timeouts.connectMs, timeouts.sendMs, timeouts.receiveMs);
  return session;
}

std::string OpenHttpRequest(HINTERNET session, const std::string& url, const wchar_t* verb,
                            HttpRequestHandles& handles) {
  if (!session) return WithLastError("WinHTTP unavailable ({})");

  std::wstring wideUrl = Utf8ToWide(url);
  // One spare character each for the terminator, so the full lengths fit.
  std::vector<wchar_t> host(kHostChars + 1), path(kPathChars + 1), extra(kExtraChars + 1);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host.data();
  parts.dwHostNameLength = kHostChars + 1;
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = kPathChars + 1;
  parts.lpszExtraInfo = extra.data();
  parts.dwExtraInfoLength = kExtraChars + 1;
  if (wideUrl.empty() || !WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts)) {
    return "bad address " + url;
  }

  HINTERNET connection = WinHttpConnect(session, host.data(), parts.nPort, 0);
  if (!connection) return WithLastError("no connection ({})");

  std::wstring object = std::wstring(path.data()) + extra.data();
  DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  HINTERNET request = WinHttpOpenRequest(connection, verb, object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (!request) {
    std::string error = WithLastError("no connection ({})");
    WinHttpCloseHandle(connection);
    return error;
  }
  handles.connection = connection;
  handles.request = request;
  return {};
}

void CloseHttpRequest(HttpRequestHandles& handles) {
  if (handles.request) WinHttpCloseHandle(handles.request);
  if (handles.connection) WinHttpCloseHandle(handles.connection);
  handles = {};
}

namespace {

std::string PerformGet(const HttpRequestHandles& handles, const HttpBodySink& sink) {
  if (!WinHttpSendRequest(handles.request, L"Cache-Control: no-cache\r\n", static_cast<DWORD>(-1L),
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(handles.request, nullptr)) {
    return WithLastError("no answer ({})");
  }

  DWORD status = 0;
  DWORD statusSize = sizeof(status);
  if (!WinHttpQueryHeaders(handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)) {
    status = 0;
  }
  if (status != 200) return fmt::format("HTTP {}", status);

  std::vector<uint8_t> block(kReadBlock);
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(handles.request, block.data(), kReadBlock, &got)) {
      return WithLastError("download cut off ({})");
    }
    if (got == 0) return {};
    if (!sink(block.data(), got)) return "cancelled";
  }
}

}  // namespace

std::string HttpGet(HINTERNET session, const std::string& url, const HttpBodySink& sink) {
  HttpRequestHandles handles;
  std::string error = OpenHttpRequest(session, url, L"GET", handles);
  if (!error.empty()) return error;
  error = PerformGet(handles, sink);
  CloseHttpRequest(handles);
  return error;
}

}  // namespace qor::launcher
