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

}  // namespace qor::client
