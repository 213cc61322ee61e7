#pragma once
// The product's presence sink; kept apart so that code and tests that only need the sink interface
// do not link the Discord client.

#include "client/runtime/PresenceSink.h"
#include "shared/DiscordPresence.h"

namespace qor::client {

// The product's sink: the Discord presence client with its worker.
class DiscordPresenceSink final : public PresenceSink {
 public:
  void SetActivity(const DiscordActivity& activity) override { presence_.SetActivity(activity); }
  void ClearActivity() override { presence_.ClearActivity(); }

 private:
  DiscordPresence presence_;
};

}  // namespace qor::client
