#pragma once
// Which host names the server query looks up, and when: a lookup can take seconds, so each runs on a thread
// of its own, at most one per host and `limit` in all. A round queues the hosts still unresolved; a slot that
// frees up takes the next of them: a host never looked up first, then the one looked up longest ago, so that
// hosts whose lookups keep failing slowly take turns with those further down the list.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qor::launcher {

class HostLookups {
 public:
  explicit HostLookups(size_t limit) : limit_(limit == 0 ? 1 : limit) {}

  // A new round: these hosts replace the queue, each once, without those already in flight. A host left out
  // is forgotten: listed again, it counts as never looked up.
  void Queue(const std::vector<std::string>& hosts);
  // The queued hosts that may start now, in order; each is in flight until Finished.
  std::vector<std::string> TakeStartable();
  // Its lookup ended, or never began (no thread for it): a later round queues it again.
  void Finished(const std::string& host);

  size_t InFlight() const { return inFlight_.size(); }
  size_t Queued() const { return queued_.size(); }

 private:
  size_t limit_;
  std::deque<std::string> queued_;
  std::set<std::string> inFlight_;
  uint64_t starts_ = 0;
  std::map<std::string, uint64_t> lastStart_;  // the count of starts at each host's latest lookup
};

}  // namespace qor::launcher
