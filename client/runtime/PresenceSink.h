#pragma once
// Where the game server's presence for the player goes; the product hands over a DiscordPresence.

#include "shared/DiscordPresence.h"

namespace qor::client {

class PresenceSink {
 public:
  virtual ~PresenceSink() = default;
  virtual void SetActivity(const DiscordActivity& activity) = 0;
  virtual void ClearActivity() = 0;
};

// The product's sink: the Discord presence client with its worker.
class DiscordPresenceSink final : public PresenceSink {
 public:
  void SetActivity(const DiscordActivity& activity) override { presence_.SetActivity(activity); }
  void ClearActivity() override { presence_.ClearActivity(); }

 private:
  DiscordPresence presence_;
};

}  // namespace qor::client
