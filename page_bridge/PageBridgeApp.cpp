#include "page_bridge/PageBridgeApp.h"

#include <string>

#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "page_bridge/BootstrapScript.h"
#include "shared/LauncherClientContract.h"

namespace qor {
namespace {

constexpr char kUsage[] = "qor.emit(name, data)";

// Backs the page's native send function (name, JSON text).
class SendHandler : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&,
               CefString& exception) override {
    if (arguments.size() != 2 || !arguments[0] || !arguments[1] || !arguments[0]->IsString() ||
        !arguments[1]->IsString()) {
      exception = kUsage;
      return true;
    }
    // A call outside a live document (its frame gone) has nowhere to send from.
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    if (!context || !context->IsValid()) return true;
    CefRefPtr<CefFrame> frame = context->GetFrame();
    if (!frame || !frame->IsValid()) return true;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kPageEventMessage);
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    list->SetString(0, arguments[0]->GetStringValue());
    list->SetString(1, arguments[1]->GetStringValue());
    frame->SendProcessMessage(PID_BROWSER, message);
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(SendHandler);
};

class App : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override {
    if (!frame || !frame->IsMain() || !context) return;
    CefRefPtr<CefV8Value> send = CefV8Value::CreateFunction("__qorSend", new SendHandler());
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    if (!send || !global) return;
    global->SetValue("__qorSend", send, V8_PROPERTY_ATTRIBUTE_NONE);
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    context->Eval(std::string(BootstrapScript()), "qor://bootstrap", 0, result, exception);
  }

 private:
  IMPLEMENT_REFCOUNTING(App);
};

}  // namespace

CefRefPtr<CefApp> CreatePageBridgeApp() { return new App(); }

int RunPageBridge(const CefMainArgs& args) {
  CefRefPtr<CefApp> app = CreatePageBridgeApp();
  return CefExecuteProcess(args, app, nullptr);
}

}  // namespace qor
