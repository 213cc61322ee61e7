#pragma once
// The page layer as the rest of the client sees it; no browser-framework header needed.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/SharedBytes.h"

namespace qor::client {

struct WebMessage {
  std::string page;   // the resource name
  std::string event;  // as the page gave it
  std::string json;   // unparsed
};

using WebFileMap = std::map<std::string, SharedBytes>;

class IWebLayer {
 public:
  virtual ~IWebLayer() = default;
  virtual void Open(const std::string& page, std::shared_ptr<const WebFileMap> files, const std::string& path) = 0;
  virtual void Close(const std::string& page) = 0;
  virtual void Show(const std::string& page, bool visible) = 0;
  virtual void Focus(const std::string& page, bool focused) = 0;
  virtual bool HasFocusedPage() = 0;
  virtual void Emit(const std::string& page, const std::string& event, const std::string& json) = 0;
  virtual std::vector<WebMessage> TakeMessages() = 0;
  virtual void CloseAll() = 0;
};

}  // namespace qor::client
