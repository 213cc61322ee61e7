#pragma once

#include "include/cef_app.h"

namespace qor::client {

// The application object handed to the framework at its start; it keeps background throttling and the GPU
// off in every process.
class BrowserApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& processType, CefRefPtr<CefCommandLine> commandLine) override;

 private:
  IMPLEMENT_REFCOUNTING(BrowserApp);
};

}  // namespace qor::client
