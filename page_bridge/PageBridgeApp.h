#pragma once
// The page bridge: in render processes, every main frame gets `window.qor`, whose events reach the browser
// process as the process message "qor.emit".

#include "include/cef_app.h"

namespace qor {

CefRefPtr<CefApp> CreatePageBridgeApp();

// The body of the program's entry: runs the sub-process that the framework's command line names and returns
// its exit code (-1 when started without one).
int RunPageBridge(const CefMainArgs& args);

}  // namespace qor
