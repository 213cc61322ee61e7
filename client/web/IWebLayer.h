#pragma once
// The page layer as the script host and the game bridge see it; no framework header is needed to use it.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qor::client {

// A resource's files by path, built once at resource start and never changed afterwards.
using WebFiles = std::map<std::string, std::string>;
using WebFileMap = std::shared_ptr<const WebFiles>;

// One event sent by a page.
struct WebMessage {
  std::string page;   // the page (resource) that received it
  std::string event;  // as the page named it
  std::string json;   // the page's data as JSON text, unparsed
};

class IWebLayer {
 public:
  virtual ~IWebLayer() = default;
  // Opens the page, or points the open page at another file.
  virtual void Open(const std::string& page, WebFileMap files, const std::string& path) = 0;
  virtual void Close(const std::string& page) = 0;
  virtual void Show(const std::string& page, bool visible) = 0;
  virtual void Focus(const std::string& page, bool focused) = 0;
  virtual bool HasFocusedPage() = 0;
  // Throws the JSON library's error when the event name or the JSON text is not valid UTF-8.
  virtual void Emit(const std::string& page, const std::string& event, const std::string& json) = 0;
  virtual std::vector<WebMessage> TakeMessages() = 0;
  virtual void CloseAll() = 0;
};

}  // namespace qor::client
