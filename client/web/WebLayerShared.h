#pragma once
// What pages reach of their layer: the page size and the inbox. Pages share ownership of it, so a framework
// callback that arrives after the layer was destroyed still finds it (and its message is dropped).

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "client/game/IWebLayer.h"

namespace qor::client {

struct WebLayerShared {
  static constexpr size_t kInboxLimit = 1000;
  // Cleared when the page that holds it is closed.
  using PageOpen = std::shared_ptr<const std::atomic<bool>>;

  std::atomic<int> width{1920};
  std::atomic<int> height{1080};
  std::atomic<bool> layerAlive{true};

  // Kept while the inbox holds fewer than the limit and the layer exists. An event of a page that is closed by the
  // time it is taken is dropped then: sent before the close and arriving after it, it belongs to no running page,
  // and a page opened again under that name is another run's.
  bool Push(WebMessage message, PageOpen open) {
    if (!layerAlive.load() || !*open) return false;
    std::lock_guard lock(inboxLock);
    if (inbox.size() >= kInboxLimit) return false;
    inbox.push_back({std::move(message), std::move(open)});
    return true;
  }

  std::vector<WebMessage> Take() {
    std::vector<Entry> taken;
    {
      std::lock_guard lock(inboxLock);
      taken.swap(inbox);
    }
    std::vector<WebMessage> out;
    out.reserve(taken.size());
    for (auto& entry : taken) {
      if (*entry.open) out.push_back(std::move(entry.message));
    }
    return out;
  }

  struct Entry {
    WebMessage message;
    PageOpen open;
  };
  // Always taken alone.
  std::mutex inboxLock;
  std::vector<Entry> inbox;
};

}  // namespace qor::client
