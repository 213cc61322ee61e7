// The render side's JavaScript stand-in: values, a global object per document, native functions, and an Eval
// that records the code it is given (the runtime has no script engine).

#include <map>
#include <mutex>

#include "include/cef_v8.h"
#include "platform/cef/runtime/Internal.h"

namespace cef_runtime {
namespace {

// Entered contexts of this thread, innermost last. Plain pointers: the caller of Enter holds the context, and
// thread-local objects with destructors are not reliable at thread exit with every C++ runtime.
constexpr int kMaxEntered = 64;
thread_local CefV8Context* tContexts[kMaxEntered];
thread_local int tEntered = 0;

class V8Exception : public CefV8Exception {
 public:
  explicit V8Exception(std::string message) : message_(std::move(message)) {}
  CefString GetMessage() override { return message_; }
  CefString GetSourceLine() override { return CefString(); }
  CefString GetScriptResourceName() override { return CefString(); }
  int GetLineNumber() override { return 0; }

 private:
  const std::string message_;
  IMPLEMENT_REFCOUNTING(V8Exception);
};

class V8Value : public CefV8Value {
 public:
  enum Type { Undefined, Null, Bool, Int, Double, String, Object, Function };
  explicit V8Value(Type type) : type_(type) {}

  bool IsValid() override { return true; }
  bool IsUndefined() override { return type_ == Undefined; }
  bool IsNull() override { return type_ == Null; }
  bool IsBool() override { return type_ == Bool; }
  bool IsInt() override { return type_ == Int; }
  bool IsDouble() override { return type_ == Int || type_ == Double; }
  bool IsString() override { return type_ == String; }
  bool IsObject() override { return type_ == Object || type_ == Function; }
  bool IsFunction() override { return type_ == Function; }
  bool IsSame(CefRefPtr<CefV8Value> that) override { return that.get() == this; }
  bool GetBoolValue() override { return bool_; }
  int32_t GetIntValue() override { return static_cast<int32_t>(number_); }
  double GetDoubleValue() override { return number_; }
  CefString GetStringValue() override { return string_; }

  bool HasException() override { return exception_ != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return exception_; }
  bool ClearException() override {
    exception_ = nullptr;
    return true;
  }

  bool HasValue(const CefString& key) override {
    std::lock_guard lock(mutex_);
    return properties_.count(key.ToString()) != 0;
  }
  bool DeleteValue(const CefString& key) override {
    std::lock_guard lock(mutex_);
    return properties_.erase(key.ToString()) != 0;
  }
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    std::lock_guard lock(mutex_);
    auto it = properties_.find(key.ToString());
    return it == properties_.end() ? nullptr : it->second.first;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) override {
    if (!IsObject() || !value) return false;
    std::lock_guard lock(mutex_);
    properties_[key.ToString()] = {value, attribute};
    return true;
  }

  CefString GetFunctionName() override { return string_; }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override { return handler_; }

  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override {
    if (type_ != Function || !handler_) return nullptr;
    exception_ = nullptr;
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    handler_->Execute(string_, object, arguments, retval, exception);
    if (!exception.empty()) {
      exception_ = new V8Exception("Uncaught Error: " + exception.ToString());
      return nullptr;
    }
    return retval ? retval : CefV8Value::CreateUndefined();
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override {
    if (!context) return nullptr;
    context->Enter();
    auto result = ExecuteFunction(object, arguments);
    context->Exit();
    return result;
  }

  std::map<std::string, cef_v8_propertyattribute_t> Properties() {
    std::lock_guard lock(mutex_);
    std::map<std::string, cef_v8_propertyattribute_t> out;
    for (auto& [k, v] : properties_) out[k] = v.second;
    return out;
  }

  const Type type_;
  bool bool_ = false;
  double number_ = 0;
  CefString string_;
  CefRefPtr<CefV8Handler> handler_;

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<CefRefPtr<CefV8Value>, PropertyAttribute>> properties_;
  CefRefPtr<CefV8Exception> exception_;
  IMPLEMENT_REFCOUNTING(V8Value);
};

}  // namespace

CefRefPtr<CefV8Value> CreateObjectValue() { return new V8Value(V8Value::Object); }

std::map<std::string, cef_v8_propertyattribute_t> ObjectProperties(CefRefPtr<CefV8Value> object) {
  auto* value = static_cast<V8Value*>(object.get());
  return value ? value->Properties() : std::map<std::string, cef_v8_propertyattribute_t>{};
}

V8ContextImpl::V8ContextImpl(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame)
    : browser_(browser), frame_(frame), global_(CreateObjectValue()) {}

CefRefPtr<CefFrame> V8ContextImpl::GetFrame() { return frameGone_ ? nullptr : frame_.get(); }

bool V8ContextImpl::Enter() {
  if (tEntered >= kMaxEntered) return false;
  tContexts[tEntered++] = this;
  return true;
}

bool V8ContextImpl::Exit() {
  if (tEntered == 0 || tContexts[tEntered - 1] != this) return false;
  --tEntered;
  return true;
}

bool V8ContextImpl::Eval(const CefString& code, const CefString& scriptUrl, int startLine,
                         CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) {
  {
    std::lock_guard lock(browser_->mutex_);
    frame_->evals_.push_back({code.ToString(), scriptUrl.ToString(), startLine, frame_->document_});
  }
  retval = CefV8Value::CreateUndefined();
  exception = nullptr;
  return true;
}

std::map<std::string, cef_v8_propertyattribute_t> V8ContextImpl::Globals() { return ObjectProperties(global_); }

}  // namespace cef_runtime

using cef_runtime::tContexts;
using cef_runtime::tEntered;
using cef_runtime::V8Value;

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return tEntered == 0 ? nullptr : tContexts[tEntered - 1]; }
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return GetCurrentContext(); }
bool CefV8Context::InContext() { return tEntered != 0; }

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return new V8Value(V8Value::Undefined); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return new V8Value(V8Value::Null); }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  auto* v = new V8Value(V8Value::Bool);
  v->bool_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  auto* v = new V8Value(V8Value::Int);
  v->number_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  auto* v = new V8Value(V8Value::Double);
  v->number_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  auto* v = new V8Value(V8Value::String);
  v->string_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  if (!CefV8Context::InContext()) return nullptr;
  auto* v = new V8Value(V8Value::Function);
  v->string_ = name;
  v->handler_ = handler;
  return v;
}
