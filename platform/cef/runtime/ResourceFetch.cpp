#include "platform/cef/runtime/ResourceFetch.h"

#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"

namespace cef_runtime {
namespace {

class NoCallback : public CefCallback, public CefResourceReadCallback {
 public:
  void Continue() override {}
  void Cancel() override {}
  void Continue(int) override {}
  IMPLEMENT_REFCOUNTING(NoCallback);
};

}  // namespace

FetchedResource FetchResource(CefRefPtr<CefClient> client, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              const std::string& url, bool navigation) {
  FetchedResource result;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  auto requestHandler = client ? client->GetRequestHandler() : nullptr;
  if (!requestHandler) return result;
  bool disableDefault = false;
  auto resourceHandler =
      requestHandler->GetResourceRequestHandler(browser, frame, request, navigation, false, "", disableDefault);
  if (!resourceHandler) return result;
  CefRefPtr<CefResourceHandler> handler = resourceHandler->GetResourceHandler(browser, frame, request);
  if (!handler) return result;
  result.outcome = FetchedResource::Outcome::Failed;
  CefRefPtr<NoCallback> callback = new NoCallback();
  bool handle = false;
  if (!handler->Open(request, handle, callback.get()) || !handle) return result;
  result.outcome = FetchedResource::Outcome::Answered;
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64_t length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  result.status = response->GetStatus();
  result.statusText = response->GetStatusText().ToString();
  result.mimeType = response->GetMimeType().ToString();
  CefResponse::HeaderMap headers;
  response->GetHeaderMap(headers);
  for (auto& [name, value] : headers) result.headers.emplace_back(name.ToString(), value.ToString());
  char buffer[16384];
  for (;;) {
    int read = 0;
    const bool more = handler->Read(buffer, sizeof buffer, read, callback.get());
    // A negative count is the handler's failure: a body cut short is no answer. A count past the room it was
    // given would read beyond the buffer.
    if (read < 0 || read > static_cast<int>(sizeof buffer)) {
      FetchedResource failed;
      failed.outcome = FetchedResource::Outcome::Failed;
      return failed;
    }
    if (!more || read == 0) break;
    result.body.append(buffer, static_cast<size_t>(read));
  }
  return result;
}

}  // namespace cef_runtime
