#pragma once
// The application object and the process-wide entry points of the framework.

#include "include/cef_base.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"

class CefSchemeRegistrar {
 public:
  virtual ~CefSchemeRegistrar() = default;
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

class CefResourceBundleHandler : public virtual CefBaseRefCounted {};

class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnContextInitialized() {}
};

class CefApp : public virtual CefBaseRefCounted {
 public:
  virtual void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) {
    (void)process_type, (void)command_line;
  }
  virtual void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) { (void)registrar; }
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// Runs the sub-process that the command line names and returns its exit code; -1 at once when the command
// line names none (the caller is the browser process).
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);

// The exit code that CefInitialize's failure left.
int CefGetExitCode();

void CefShutdown();
