#pragma once
// What pages reach of their layer: the page size and the inbox. Pages share ownership of it, so a framework
// callback that arrives after the layer was destroyed still finds it (and its message is dropped).

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "client/game/IWebLayer.h"

namespace qor::client {

struct WebLayerShared {
  static constexpr size_t kInboxLimit = 1000;

  std::atomic<int> width{1920};
  std::atomic<int> height{1080};
  std::atomic<bool> layerAlive{true};
  std::mutex inboxLock;
  std::vector<WebMessage> inbox;

  // Kept while the inbox holds fewer than the limit and the layer exists.
  bool Push(WebMessage message) {
    if (!layerAlive.load()) return false;
    std::lock_guard lock(inboxLock);
    if (inbox.size() >= kInboxLimit) return false;
    inbox.push_back(std::move(message));
    return true;
  }

  std::vector<WebMessage> Take() {
    std::lock_guard lock(inboxLock);
    std::vector<WebMessage> out;
    out.swap(inbox);
    return out;
  }
};

}  // namespace qor::client
