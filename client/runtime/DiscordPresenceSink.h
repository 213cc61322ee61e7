#pragma once
// The product's presence sink; kept apart so that code and tests that only need the sink interface
// do not link the Discord client.

#include <string>

#include "client/net/PresenceSink.h"
#include "shared/DiscordPresence.h"

namespace qor::client {

// The product's sink: the Discord presence client with its worker.
class DiscordPresenceSink final : public PresenceSink {
 public:
  DiscordPresenceSink() = default;
  // Another pipe name, for tests.
  explicit DiscordPresenceSink(std::string pipePrefix) : presence_(std::move(pipePrefix)) {}

  void SetActivity(const DiscordActivity& activity) override { presence_.SetActivity(activity); }
  void ClearActivity() override { presence_.ClearActivity(); }

 private:
  DiscordPresence presence_;
};

}  // namespace qor::client
