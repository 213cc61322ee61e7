#include "launcher/HostLookups.h"

#include <algorithm>

namespace qor::launcher {

void HostLookups::Queue(const std::vector<std::string>& hosts) {
  queued_.clear();
  std::set<std::string> seen;
  for (const std::string& host : hosts) {
    if (inFlight_.contains(host) || !seen.insert(host).second) continue;
    queued_.push_back(host);
  }
  const auto lastStart = [this](const std::string& host) {
    const auto found = lastStart_.find(host);
    return found == lastStart_.end() ? uint64_t{0} : found->second;
  };
  std::stable_sort(queued_.begin(), queued_.end(),
                   [&](const std::string& a, const std::string& b) { return lastStart(a) < lastStart(b); });
  std::erase_if(lastStart_,
                [&](const auto& entry) { return !seen.contains(entry.first) && !inFlight_.contains(entry.first); });
}

std::vector<std::string> HostLookups::TakeStartable() {
  std::vector<std::string> start;
  while (!queued_.empty() && inFlight_.size() < limit_) {
    std::string host = std::move(queued_.front());
    queued_.pop_front();
    if (!inFlight_.insert(host).second) continue;
    lastStart_[host] = ++starts_;
    start.push_back(std::move(host));
  }
  return start;
}

void HostLookups::Finished(const std::string& host) { inFlight_.erase(host); }

}  // namespace qor::launcher
