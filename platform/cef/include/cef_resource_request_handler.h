#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"

class CefResourceRequestHandler : public virtual CefBaseRefCounted {
 public:
  // Null lets the framework load the resource the ordinary way.
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefRequest> request) {
    (void)browser, (void)frame, (void)request;
    return nullptr;
  }
};
