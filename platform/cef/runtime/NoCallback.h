#pragma once
// Both runtimes read a page's resources to the end at once, so nothing waits on the handler's callbacks.

#include "include/cef_resource_handler.h"

namespace cef_runtime {

class NoCallback : public CefCallback, public CefResourceReadCallback {
 public:
  void Continue() override {}
  void Cancel() override {}
  void Continue(int) override {}
  IMPLEMENT_REFCOUNTING(NoCallback);
};

}  // namespace cef_runtime
