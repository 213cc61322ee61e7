#pragma once
// A crowd for end-to-end runs of a busy server: N players near a point, their states 20 times a second in
// batches, and churn (some stream out and come back in a while later). Also counts the client's own states
// per window.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test {

struct CrowdOptions {
  int players = 0;
  uint16_t firstId = 1000;
  float around[3] = {0, 0, 0};
  float radius = 25;             // metres from `around`
  int batch = 20;                // states per PlayerStates message
  int churn = 0;                 // players streamed out at each churn
  double churnEverySeconds = 6;  // a churn starts this often...
  double churnAwaySeconds = 3;   // ...and its players come back this much later
};

class Crowd {
 public:
  explicit Crowd(CrowdOptions options);
  // The joins, sent once after the welcome.
  std::vector<std::vector<uint8_t>> Joins() const;
  // What the server sends at time t (seconds since the start): stream-outs of a churn that starts now, then
  // the states of every player in, in batches. Channel 0 for the stream-outs, 1 for the states.
  struct Message {
    std::vector<uint8_t> bytes;
    uint8_t channel = 1;
  };
  std::vector<Message> Step(double t);
  size_t PlayersIn() const { return options_.players - away_.size(); }

 private:
  wire::QuantisedState StateOf(int index, double t) const;

  CrowdOptions options_;
  std::set<int> away_;  // indices streamed out
  int nextChurn_ = 0;   // index where the next churn's players start
  double churnStarted_ = -1;
  double nextChurnAt_;
};

}  // namespace qor::test
