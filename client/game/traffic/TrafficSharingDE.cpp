// GameDE's traffic sharing: the collectors run on the render thread; adoptions and drops are posted; the
// send-away pass is a tick applier.

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/traffic/TrafficSharing.h"

namespace qor::client {

void GameDE::CollectTrafficCars(std::vector<TrafficCarData>& out) { traffic->CollectCars(out); }

void GameDE::CollectTrafficPeds(std::vector<TrafficPedData>& out) { traffic->CollectPeds(out, SteadyNow()); }

void GameDE::AdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) {
  Post([this, trafficCar, vehicle] { traffic->Adopt(trafficCar, vehicle); });
}

void GameDE::DropTrafficCar(uint32_t trafficCar) {
  Post([this, trafficCar] { traffic->Drop(trafficCar); });
}

}  // namespace qor::client
