#include "launcher/HostLookups.h"

namespace qor::launcher {

void HostLookups::Queue(const std::vector<std::string>& hosts) {
  queued_.clear();
  std::set<std::string> seen;
  for (const std::string& host : hosts) {
    if (inFlight_.contains(host) || !seen.insert(host).second) continue;
    queued_.push_back(host);
  }
}

std::vector<std::string> HostLookups::TakeStartable() {
  std::vector<std::string> start;
  while (!queued_.empty() && inFlight_.size() < limit_) {
    std::string host = std::move(queued_.front());
    queued_.pop_front();
    if (inFlight_.insert(host).second) start.push_back(std::move(host));
  }
  return start;
}

void HostLookups::Finished(const std::string& host) { inFlight_.erase(host); }

}  // namespace qor::launcher
