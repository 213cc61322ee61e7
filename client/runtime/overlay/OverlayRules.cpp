#include "client/runtime/overlay/OverlayRules.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/runtime/ClientTexts.h"

namespace qor::client {

void StatusBanner::Step(int64_t nowNs, bool good, double dt) {
  if (good) {
    badSince_ = 0;
    if (goodSince_ == 0) goodSince_ = nowNs;
    if (nowNs - goodSince_ >= timings_.goodHoldNs) {
      wanted_ = false;
      hiddenOnce_ = true;
    }
  } else {
    goodSince_ = 0;
    if (badSince_ == 0) badSince_ = nowNs;
    // After the first hide a short drop does not bring the screen back.
    if (!hiddenOnce_ || nowNs - badSince_ >= timings_.badHoldNs) wanted_ = true;
  }
  const float target = wanted_ ? 1.0f : 0.0f;
  const float step = timings_.fadeSeconds > 0 ? static_cast<float>(dt / timings_.fadeSeconds) : 1.0f;
  alpha_ = alpha_ < target ? std::min(target, alpha_ + step) : std::max(target, alpha_ - step);
}

StatusText ChooseStatusText(const StatusFacts& facts) {
  StatusText text;
  if (!facts.singlePlayer && !facts.joined) {
    if (facts.rejected) {
      text.title = Tr(ClientText::kRefused);
      text.detail = LocalizeRejectReason(facts.rejectionText);
      return text;
    }
    text.title = Tr(facts.hiddenOnce ? ClientText::kReconnecting : ClientText::kConnecting);
    text.detail = fmt::format("{}:{}", facts.serverHost, facts.port);
    if (facts.notResponding) {
      text.detail += "  \u00B7  ";
      text.detail += Tr(ClientText::kNotResponding);
    }
    return text;
  }
  if (!facts.singlePlayer && !facts.ready) {
    text.title = Tr(ClientText::kLoadingResources);
    const ResourceProgress& p = facts.progress;
    if (!p.announced) return text;
    text.detail = TrFormat(ClientText::kResourceProgress, p.resourcesStarted, p.resourcesAnnounced,
                           FormatByteCount(p.bytesShown), FormatByteCount(p.totalBytes));
    text.progress = p.totalBytes > 0 ? static_cast<float>(p.bytesShown) / static_cast<float>(p.totalBytes)
                                     : static_cast<float>(p.resourcesStarted) /
                                           static_cast<float>(std::max<uint32_t>(p.resourcesAnnounced, 1));
    return text;
  }
  text.title = Tr(ClientText::kLoadingWorld);
  if (!facts.singlePlayer) {
    text.detail = TrFormat(ClientText::kResourcesLoaded, facts.progress.resourcesAnnounced,
                           FormatByteCount(facts.progress.totalBytes));
  }
  return text;
}

std::string FormatByteCount(uint64_t bytes) {
  constexpr uint64_t kMiB = 1048576;
  if (bytes < kMiB) return TrFormat(ClientText::kKilobytes, (bytes + 1023) / 1024);
  return TrFormat(ClientText::kMegabytes, static_cast<double>(bytes) / static_cast<double>(kMiB));
}

int StatusDotCount(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int>(std::fmod(std::floor(seconds * 2.5), 4.0));
}

}  // namespace qor::client
