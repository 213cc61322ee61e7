// Value, message, request, response and stream objects of the runtime.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <variant>
#include <vector>

#include "include/cef_command_line.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "include/cef_response.h"
#include "include/cef_stream.h"
#include "include/cef_values.h"
#include "include/wrapper/cef_stream_resource_handler.h"

namespace {

class ListValue : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool SetSize(size_t size) override {
    std::lock_guard lock(mutex_);
    items_.resize(size);
    return true;
  }
  size_t GetSize() override {
    std::lock_guard lock(mutex_);
    return items_.size();
  }
  bool Clear() override {
    std::lock_guard lock(mutex_);
    items_.clear();
    return true;
  }
  cef_value_type_t GetType(size_t index) override {
    std::lock_guard lock(mutex_);
    if (index >= items_.size()) return VTYPE_INVALID;
    switch (items_[index].index()) {
      case 1:
        return VTYPE_NULL;
      case 2:
        return VTYPE_INT;
      case 3:
        return VTYPE_STRING;
      default:
        return VTYPE_INVALID;
    }
  }
  CefString GetString(size_t index) override {
    std::lock_guard lock(mutex_);
    if (index >= items_.size()) return CefString();
    if (auto* s = std::get_if<std::u16string>(&items_[index])) return CefString(*s);
    return CefString();
  }
  int GetInt(size_t index) override {
    std::lock_guard lock(mutex_);
    if (index >= items_.size()) return 0;
    if (auto* i = std::get_if<int>(&items_[index])) return *i;
    return 0;
  }
  bool SetString(size_t index, const CefString& value) override { return Set(index, value.ToString16()); }
  bool SetInt(size_t index, int value) override { return Set(index, value); }
  bool SetNull(size_t index) override { return Set(index, Null{}); }

 private:
  struct Null {};
  using Item = std::variant<std::monostate, Null, int, std::u16string>;
  bool Set(size_t index, Item item) {
    std::lock_guard lock(mutex_);
    if (index >= items_.size()) items_.resize(index + 1);
    items_[index] = std::move(item);
    return true;
  }
  std::mutex mutex_;
  std::vector<Item> items_;
  IMPLEMENT_REFCOUNTING(ListValue);
};

class DictionaryValue : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  size_t GetSize() override {
    std::lock_guard lock(mutex_);
    return items_.size();
  }
  bool HasKey(const CefString& key) override {
    std::lock_guard lock(mutex_);
    return items_.count(key.ToString16()) != 0;
  }
  CefString GetString(const CefString& key) override {
    std::lock_guard lock(mutex_);
    auto it = items_.find(key.ToString16());
    return it == items_.end() ? CefString() : CefString(it->second);
  }
  bool SetString(const CefString& key, const CefString& value) override {
    std::lock_guard lock(mutex_);
    items_[key.ToString16()] = value.ToString16();
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<std::u16string, std::u16string> items_;
  IMPLEMENT_REFCOUNTING(DictionaryValue);
};

class ProcessMessage : public CefProcessMessage {
 public:
  explicit ProcessMessage(const CefString& name) : name_(name), arguments_(CefListValue::Create()) {}
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override {
    CefRefPtr<CefProcessMessage> copy = CefProcessMessage::Create(name_);
    auto from = arguments_;
    auto to = copy->GetArgumentList();
    for (size_t i = 0; i < from->GetSize(); ++i) {
      if (from->GetType(i) == VTYPE_STRING) to->SetString(i, from->GetString(i));
      if (from->GetType(i) == VTYPE_INT) to->SetInt(i, from->GetInt(i));
      if (from->GetType(i) == VTYPE_NULL) to->SetNull(i);
    }
    return copy;
  }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_; }

 private:
  const CefString name_;
  const CefRefPtr<CefListValue> arguments_;
  IMPLEMENT_REFCOUNTING(ProcessMessage);
};

class CommandLine : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefString GetProgram() override {
    std::lock_guard lock(mutex_);
    return program_;
  }
  void SetProgram(const CefString& program) override {
    std::lock_guard lock(mutex_);
    program_ = program;
  }
  bool HasSwitches() override {
    std::lock_guard lock(mutex_);
    return !switches_.empty();
  }
  bool HasSwitch(const CefString& name) override { return Find(name) != nullptr; }
  CefString GetSwitchValue(const CefString& name) override {
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : switches_) {
      if (key == name) return value;
    }
    return CefString();
  }
  void GetSwitches(SwitchMap& switches) override {
    std::lock_guard lock(mutex_);
    switches.clear();
    for (auto& [key, value] : switches_) switches[key] = value;
  }
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    std::lock_guard lock(mutex_);
    switches_.emplace_back(name, value);
  }
  void GetArguments(ArgumentList& arguments) override {
    std::lock_guard lock(mutex_);
    arguments = arguments_;
  }
  void AppendArgument(const CefString& argument) override {
    std::lock_guard lock(mutex_);
    arguments_.push_back(argument);
  }
  void GetArgv(std::vector<CefString>& argv) override {
    std::lock_guard lock(mutex_);
    argv.clear();
    for (auto& [key, value] : switches_) {
      argv.emplace_back("--" + key.ToString() + (value.empty() ? "" : "=" + value.ToString()));
    }
  }

 private:
  const CefString* Find(const CefString& name) {
    std::lock_guard lock(mutex_);
    for (auto& entry : switches_) {
      if (entry.first == name) return &entry.first;
    }
    return nullptr;
  }
  std::mutex mutex_;
  CefString program_;
  std::vector<std::pair<CefString, CefString>> switches_;
  ArgumentList arguments_;
  IMPLEMENT_REFCOUNTING(CommandLine);
};

class Request : public CefRequest {
 public:
  bool IsReadOnly() override { return false; }
  CefString GetURL() override {
    std::lock_guard lock(mutex_);
    return url_;
  }
  void SetURL(const CefString& url) override {
    std::lock_guard lock(mutex_);
    url_ = url;
  }
  CefString GetMethod() override {
    std::lock_guard lock(mutex_);
    return method_;
  }
  void SetMethod(const CefString& method) override {
    std::lock_guard lock(mutex_);
    method_ = method;
  }
  void GetHeaderMap(HeaderMap& headerMap) override {
    std::lock_guard lock(mutex_);
    headerMap = headers_;
  }
  void SetHeaderMap(const HeaderMap& headerMap) override {
    std::lock_guard lock(mutex_);
    headers_ = headerMap;
  }
  ResourceType GetResourceType() override { return RT_MAIN_FRAME; }
  TransitionType GetTransitionType() override { return TT_EXPLICIT; }
  uint64_t GetIdentifier() override { return 0; }

 private:
  std::mutex mutex_;
  CefString url_;
  CefString method_ = CefString("GET");
  HeaderMap headers_;
  IMPLEMENT_REFCOUNTING(Request);
};

class Response : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  cef_errorcode_t GetError() override { return error_; }
  void SetError(cef_errorcode_t error) override { error_ = error; }
  int GetStatus() override { return status_; }
  void SetStatus(int status) override { status_ = status; }
  CefString GetStatusText() override { return statusText_; }
  void SetStatusText(const CefString& statusText) override { statusText_ = statusText; }
  CefString GetMimeType() override { return mimeType_; }
  void SetMimeType(const CefString& mimeType) override { mimeType_ = mimeType; }
  CefString GetHeaderByName(const CefString& name) override {
    auto it = headers_.find(name);
    return it == headers_.end() ? CefString() : it->second;
  }
  void GetHeaderMap(HeaderMap& headerMap) override { headerMap = headers_; }
  void SetHeaderMap(const HeaderMap& headerMap) override { headers_ = headerMap; }

 private:
  cef_errorcode_t error_ = ERR_NONE;
  int status_ = 0;
  CefString statusText_;
  CefString mimeType_;
  HeaderMap headers_;
  IMPLEMENT_REFCOUNTING(Response);
};

class BytesReader : public CefStreamReader {
 public:
  BytesReader(const void* data, size_t size)
      : bytes_(static_cast<const char*>(data), static_cast<const char*>(data) + size) {}
  size_t Read(void* ptr, size_t size, size_t n) override {
    std::lock_guard lock(mutex_);
    if (size == 0) return 0;
    size_t count = std::min(n, (bytes_.size() - offset_) / size);
    if (count) std::memcpy(ptr, bytes_.data() + offset_, count * size);
    offset_ += count * size;
    return count;
  }
  int Seek(int64_t offset, int whence) override {
    std::lock_guard lock(mutex_);
    int64_t base = whence == 1 ? static_cast<int64_t>(offset_) : whence == 2 ? bytes_.size() : 0;
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(bytes_.size())) return -1;
    offset_ = static_cast<size_t>(target);
    return 0;
  }
  int64_t Tell() override {
    std::lock_guard lock(mutex_);
    return static_cast<int64_t>(offset_);
  }
  int Eof() override {
    std::lock_guard lock(mutex_);
    return offset_ >= bytes_.size();
  }
  bool MayBlock() override { return false; }

 private:
  std::mutex mutex_;
  const std::vector<char> bytes_;
  size_t offset_ = 0;
  IMPLEMENT_REFCOUNTING(BytesReader);
};

}  // namespace

CefRefPtr<CefListValue> CefListValue::Create() { return new ListValue(); }
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return new DictionaryValue(); }
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) { return new ProcessMessage(name); }
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return new CommandLine(); }
CefRefPtr<CefRequest> CefRequest::Create() { return new Request(); }
CefRefPtr<CefResponse> CefResponse::Create() { return new Response(); }
CefRefPtr<CefStreamReader> CefStreamReader::CreateForData(void* data, size_t size) {
  return new BytesReader(data, size);
}

CefStreamResourceHandler::CefStreamResourceHandler(const CefString& mimeType, CefRefPtr<CefStreamReader> stream)
    : CefStreamResourceHandler(200, "OK", mimeType, {}, stream) {}

CefStreamResourceHandler::CefStreamResourceHandler(int statusCode, const CefString& statusText,
                                                   const CefString& mimeType, CefResponse::HeaderMap headerMap,
                                                   CefRefPtr<CefStreamReader> stream)
    : status_code_(statusCode),
      status_text_(statusText),
      mime_type_(mimeType),
      header_map_(std::move(headerMap)),
      stream_(stream) {}

bool CefStreamResourceHandler::Open(CefRefPtr<CefRequest>, bool& handleRequest, CefRefPtr<CefCallback>) {
  handleRequest = true;
  return true;
}

void CefStreamResourceHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength,
                                                  CefString&) {
  response->SetStatus(status_code_);
  response->SetStatusText(status_text_);
  response->SetMimeType(mime_type_);
  if (!header_map_.empty()) response->SetHeaderMap(header_map_);
  responseLength = stream_ ? -1 : 0;
}

bool CefStreamResourceHandler::Read(void* dataOut, int bytesToRead, int& bytesRead,
                                    CefRefPtr<CefResourceReadCallback>) {
  bytesRead = 0;
  if (!stream_ || bytesToRead <= 0) return false;
  bytesRead = static_cast<int>(stream_->Read(dataOut, 1, static_cast<size_t>(bytesToRead)));
  return bytesRead > 0;
}

void CefStreamResourceHandler::Cancel() {}
