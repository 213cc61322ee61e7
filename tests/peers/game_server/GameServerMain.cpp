// The test game server as a program of its own, for end-to-end runs: it welcomes (or rejects) every
// client, can stream in a player that walks a circle, or a crowd with churn, and send a chat line, and prints
// what clients send (in crowd mode only the client's own states per 10 s window).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/peers/game_server/GameServerActions.h"
#include "tests/peers/game_server/GameServerCrowd.h"
#include "tests/peers/game_server/GameServerFront.h"
#include "tests/peers/game_server/GameServerLocalPlayer.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerScriptEvents.h"
#include "tests/peers/game_server/GameServerVehicles.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: qor_test_game_server [--port N] [--id N] [--reject REASON] [--player NAME]\n"
               "       [--around X Y Z] [--chat TEXT] [--resource NAME FOLDER] [--seconds S]\n"
               "       [--query NAME TAGS] [--pack NAME FOLDER]...\n"
               "       [--crowd N] [--churn K] [--churn-every S] [--churn-away S] [--actions S]\n"
               "       [--vehicle MODEL] [--local-player]\n"
               "A resource folder's client.lua runs as its client script; its other files go to its pages.\n"
               "--query answers the launcher's server query; --pack serves a folder as a content pack.\n"
               "--actions: the player holds a pistol and fires or waves, in turn, every S seconds.\n"
               "--vehicle: another player, Vito, drives a circle in a synced vehicle of that model.\n"
               "--local-player sets the client's health, weapon and skin, kills it at 8 s and respawns it at 11 s.\n");
}

}  // namespace

int main(int argc, char** argv) {
  namespace w = qor::test::wire;
  uint16_t port = 0;
  w::Welcome welcome;
  std::string reject, player, chat, resource, vehicleModel;
  std::vector<w::ResourceFile> files;  // client.lua first
  float around[3] = {0, 0, 0};
  double seconds = 60;
  qor::test::QueryAnswer query;
  bool answersQuery = false;
  std::vector<qor::test::PackFolder> packs;
  qor::test::CrowdOptions crowdOptions;
  bool crowdMode = false;   // also with 0 players: the same session without the crowd, for comparison
  double actionsEvery = 0;  // the player fires and waves in turn this often
  bool localPlayer = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--port" && more) {
      port = static_cast<uint16_t>(std::atoi(argv[++i]));
    } else if (arg == "--id" && more) {
      welcome.id = static_cast<uint16_t>(std::atoi(argv[++i]));
    } else if (arg == "--reject" && more) {
      reject = argv[++i];
    } else if (arg == "--player" && more) {
      player = argv[++i];
    } else if (arg == "--around" && i + 3 < argc) {
      for (float& c : around) c = static_cast<float>(std::atof(argv[++i]));
    } else if (arg == "--vehicle" && more) {
      vehicleModel = argv[++i];
    } else if (arg == "--chat" && more) {
      chat = argv[++i];
    } else if (arg == "--resource" && i + 2 < argc) {
      resource = argv[++i];
      const std::filesystem::path folder = argv[++i];
      std::error_code ec;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string path = entry.path().lexically_relative(folder).generic_string();
        const bool script = path == "client.lua";
        files.insert(script ? files.begin() : files.end(), w::ResourceFile{path, text.str(), script});
      }
    } else if (arg == "--query" && i + 2 < argc) {
      query.name = argv[++i];
      query.tags = argv[++i];
      answersQuery = true;
    } else if (arg == "--pack" && i + 2 < argc) {
      const std::string name = argv[++i];
      packs.push_back(qor::test::ReadPackFolder(name, argv[++i]));
    } else if (arg == "--seconds" && more) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--crowd" && more) {
      crowdOptions.players = std::atoi(argv[++i]);
      crowdMode = true;
    } else if (arg == "--churn" && more) {
      crowdOptions.churn = std::atoi(argv[++i]);
    } else if (arg == "--churn-every" && more) {
      crowdOptions.churnEverySeconds = std::atof(argv[++i]);
    } else if (arg == "--churn-away" && more) {
      crowdOptions.churnAwaySeconds = std::atof(argv[++i]);
    } else if (arg == "--local-player") {
      localPlayer = true;
    } else if (arg == "--actions" && more) {
      actionsEvery = std::atof(argv[++i]);
    } else {
      Usage();
      return 2;
    }
  }

  if (!player.empty()) query.players = 2;
  qor::test::SetQueryAnswer(query);
  qor::test::GameServerPeer server(port, answersQuery ? qor::test::AnswerQuery : nullptr);
  if (server.port() == 0) {
    std::fprintf(stderr, "[server] cannot listen\n");
    return 1;
  }
  if (!reject.empty()) {
    server.AnswerHelloWithReject(reject);
  } else {
    server.AnswerHelloWithWelcome(welcome);
  }
  std::vector<std::vector<uint8_t>> afterWelcome;
  // The resource count first, as a server announces what it is about to send.
  uint32_t totalBytes = 0;
  for (const w::ResourceFile& file : files) totalBytes += static_cast<uint32_t>(file.bytes.size());
  afterWelcome.push_back(w::BuildResourceCount(resource.empty() ? 0 : 1, totalBytes));
  const uint16_t playerId = static_cast<uint16_t>(welcome.id + 1);
  if (!player.empty()) afterWelcome.push_back(w::BuildPlayerJoined(playerId, player));
  // The driver's circle lies 15 m north of the player's.
  constexpr uint16_t kVehicleId = 1;
  const uint16_t driverId = static_cast<uint16_t>(welcome.id + 2);
  const float driveAround[3] = {around[0], around[1] + 15, around[2]};
  if (!vehicleModel.empty()) {
    afterWelcome.push_back(
        w::BuildVehicleStreamIn(kVehicleId, vehicleModel, w::VehicleOnCircle(driveAround, 5, 20, 0)));
    afterWelcome.push_back(w::BuildPlayerJoined(driverId, "Vito"));
  }
  if (!chat.empty()) afterWelcome.push_back(w::BuildChat(chat, 0xFFFFFF));
  if (localPlayer) {
    for (auto& message : {w::BuildSetHealth(60), w::BuildGiveWeapon(12, 48), w::BuildSelectWeapon(12),
                          w::BuildSetSkin(welcome.id, "TOMMY")})
      afterWelcome.push_back(message);
  }
  std::copy(std::begin(around), std::end(around), crowdOptions.around);
  qor::test::Crowd crowd(crowdOptions);
  if (crowdMode) {
    for (auto& join : crowd.Joins()) afterWelcome.push_back(std::move(join));
  }
  server.SetAfterWelcome(afterWelcome);
  std::atomic<int> ownStates{0};
  std::string lastOwnState;
  w::ActionScript actions(playerId, actionsEvery);
  // One client resource, sent as a manifest; the files go out when asked for.
  if (!resource.empty()) server.ServeResource(resource, files);
  server.SetObserver([&](const qor::test::ClientMessage& m) {
    if (const auto answer = qor::test::AnswerPackMessage(packs, m.bytes)) {
      server.Send(*answer);
      if (m.id() == 'Q') std::printf("[server] pack list asked: %zu pack(s)\n", packs.size());
      std::fflush(stdout);
      return;
    }
    if (const auto hello = w::ParseHello(m.bytes)) {
      std::printf("[server] hello from connection %d: version %u edition %u name '%s'\n", m.connection, hello->version,
                  hello->edition, hello->name.c_str());
    } else if (crowdMode) {
      ownStates += m.id() == 2;
      return;
    } else if (const auto event = w::DescribeScriptEvent(m.bytes)) {
      std::printf("[server] connection %d: script event %s\n", m.connection, event->c_str());
    } else if (const auto own = localPlayer ? w::ParsePlayerState(m.bytes) : std::nullopt) {
      char line[160];
      std::snprintf(line, sizeof line, "at (%.1f, %.1f, %.1f), health %.0f, weapon %u", own->x, own->y, own->z,
                    own->health, own->weapon);
      if (line == lastOwnState) return;
      lastOwnState = line;
      std::printf("[server] connection %d: the player is %s\n", m.connection, line);
    } else {
      std::printf("[server] connection %d: message %u, %zu bytes, channel %u, %s\n", m.connection, m.id(),
                  m.bytes.size(), m.channel, m.reliable ? "reliable" : "unreliable");
    }
    std::fflush(stdout);
  });
  std::printf("[server] listening on 127.0.0.1:%u\n", server.port());
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  double windowStart = -1;  // crowd windows start with the client's first own state
  int window = 0;
  bool killed = false, respawned = false;
  for (;;) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (t >= seconds) break;
    if (crowdMode) {
      for (const auto& message : crowd.Step(t)) server.Send(message.bytes, message.channel);
      if (windowStart < 0) {
        if (ownStates.exchange(0) > 0) windowStart = t;
      } else if (t - windowStart >= 10) {
        const int states = ownStates.exchange(0);
        std::printf("[server] window %d (%.0f-%.0f s): %d own states from the client, %.1f/s, %zu crowd players in\n",
                    ++window, windowStart, t, states, states / (t - windowStart), crowd.PlayersIn());
        std::fflush(stdout);
        windowStart = t;
      }
      // 20 Hz on a steady schedule: a late step is not caught up.
      next += std::chrono::milliseconds(50);
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;
      std::this_thread::sleep_until(next);
      continue;
    }
    if (localPlayer && !killed && t >= 8) {
      killed = server.Send(w::BuildKill());
      if (killed) std::printf("[server] kills the player\n");
    } else if (localPlayer && killed && !respawned && t >= 11) {
      respawned = server.Send(w::BuildRespawn(-1500, 300, 2, 0, 100));
      if (respawned) std::printf("[server] respawns the player\n");
    }
    if (!player.empty()) {
      // One turn every 20 s on a 5 m circle, in decimetres and 256ths of a turn.
      const double angle = t * 2 * 3.14159265358979 / 20;
      w::QuantisedState state =
          w::Quantised(static_cast<int16_t>(std::lround((around[0] + 5 * std::cos(angle)) * 10)),
                       static_cast<int16_t>(std::lround((around[1] + 5 * std::sin(angle)) * 10)),
                       static_cast<int16_t>(std::lround(around[2] * 10)),
                       static_cast<uint8_t>(std::lround(angle * 256 / (2 * 3.14159265358979)) & 0xFF), 0);
      if (actionsEvery > 0) state.weapon = actions.Weapon();
      server.Send(w::BuildPlayerStates({{playerId, state}}), 1);
      const float at[3] = {state.x / 10.0f, state.y / 10.0f, state.z / 10.0f};
      for (const auto& message : actions.Step(t, at, static_cast<float>(angle))) server.Send(message);
    }
    if (!vehicleModel.empty()) {
      const w::VehicleWireState car = w::VehicleOnCircle(driveAround, 5, 20, t);
      w::QuantisedState driver = w::Quantised(static_cast<int16_t>(std::lround(car.position[0] * 10)),
                                              static_cast<int16_t>(std::lround(car.position[1] * 10)),
                                              static_cast<int16_t>(std::lround(car.position[2] * 10)));
      driver.vehicle = kVehicleId;
      server.Send(w::BuildVehicleState(kVehicleId, car), 1);
      server.Send(w::BuildPlayerStates({{driverId, driver}}), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::printf("[server] %d connection(s), %zu message(s)\n", server.Connections(), server.Messages().size());
  for (const std::string& fault : server.RequestFaults()) std::printf("[server] resource request: %s\n", fault.c_str());
  return server.RequestFaults().empty() ? 0 : 1;
}
