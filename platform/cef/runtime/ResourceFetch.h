#pragma once
// A page's resource request put to its client's resource handler. Both runtimes read the answer to the end at
// once, so nothing waits on the handler's callbacks.

#include <string>
#include <utility>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace cef_runtime {

struct FetchedResource {
  enum class Outcome {
    NotTaken,  // no handler took the request
    Failed,    // the handler took it and would not open it, or failed while its body was read
    Answered,
  };
  Outcome outcome = Outcome::NotTaken;
  int status = 0;
  std::string statusText;
  std::string mimeType;
  std::vector<std::pair<std::string, std::string>> headers;  // in the response's header map order
  std::string body;
};

FetchedResource FetchResource(CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              const std::string& url, bool navigation);

}  // namespace cef_runtime
