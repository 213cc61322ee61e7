#pragma once
// The page layer on the browser framework. Users of this header need no framework header.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/game/IWebLayer.h"

namespace qor::client {

class CefWebLayer : public IWebLayer {
 public:
  using FrameCallback =
      std::function<void(const std::string& page, int width, int height, const uint8_t* bgra, uint64_t serial)>;

  // Does not touch the framework; the first Open starts it.
  explicit CefWebLayer(std::wstring cefDir);
  ~CefWebLayer() override;
  CefWebLayer(const CefWebLayer&) = delete;
  CefWebLayer& operator=(const CefWebLayer&) = delete;

  void Open(const std::string& page, std::shared_ptr<const WebFileMap> files, const std::string& path) override;
  void Close(const std::string& page) override;
  void Show(const std::string& page, bool visible) override;
  void Focus(const std::string& page, bool focused) override;
  bool HasFocusedPage() override;
  void Emit(const std::string& page, const std::string& event, const std::string& json) override;
  std::vector<WebMessage> TakeMessages() override;
  void CloseAll() override;

  // Every visible page with a painted frame; the callback runs under the page's frame lock and must not keep
  // the pointer (rows of width × 4 bytes, top row first).
  void ForEachVisibleFrame(const FrameCallback& callback);
  void ForwardMouse(int x, int y, bool left, bool right, bool middle, float wheel);
  void ForwardKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void ResizePages(int width, int height);

 private:
  struct Impl;
  bool EnsureBrowserStarted();
  std::unique_ptr<Impl> impl_;
};

}  // namespace qor::client
