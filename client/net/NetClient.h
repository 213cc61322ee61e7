#pragma once
// The client library's one connection to a game server. Render thread only.

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/IGame.h"
#include "client/game/ScriptValue.h"
#include "client/net/LabelData.h"
#include "client/net/PendingResource.h"
#include "client/net/PresenceSink.h"
#include "client/net/Protocol.h"
#include "client/net/ScriptListener.h"
#include "client/net/TickGrid.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
#include "shared/Enet.h"

namespace qor::client {

struct ResourceProgress {
  bool announced = false;
  uint32_t resourcesStarted = 0;
  uint32_t resourcesAnnounced = 0;
  uint64_t bytesShown = 0;  // never above the total
  uint64_t totalBytes = 0;
};

struct RemotePlayerEntry {
  std::string name;
  bool streamedIn = false;  // the game has the character
  float health = 100;       // percent, from the last state received
};

struct TrafficPedCacheEntry {
  int32_t animationSequence = 0;
  int16_t item1 = -1;
  int16_t item2 = -1;
  int64_t firstSeen = 0;  // steady ns
  bool sent = false;
  std::string walkStyle;
};

struct NetClientOptions {
  std::function<int64_t()> steadyClock;  // ns; empty: std::chrono::steady_clock
  std::function<int64_t()> unixClock;    // seconds; empty: std::chrono::system_clock
  int64_t silenceNs = 10'000'000'000;    // own clock
  uint32_t silenceMs = 10000;            // ENet's clock, since the peer's last receive
  int64_t pauseNs = 1'000'000'000;       // a longer gap between services restarts the own clock
  int64_t blipPushNs = 250'000'000;
  int64_t sendIntervalNs = 50'000'000;
  uint32_t peerTimeoutLimit = 32;
  uint32_t peerTimeoutMinimumMs = 120000;
  uint32_t peerTimeoutMaximumMs = 120000;
  uint32_t mtu = 1200;
  // A connected server that sends no welcome within this is left, and the attempt counts as failed.
  int64_t welcomeTimeoutNs = 10'000'000'000;
  // Looks a host name up, on a thread of its own: the IPv4 address in network order, or nothing. Empty: ENet's
  // lookup. It may outlive the client, so it must hold whatever it uses.
  std::function<std::optional<uint32_t>(const std::string& host)> resolveHost;
  std::string webDomain;  // the presence button's site; empty: the build's QOR_WEB_DOMAIN
};

// Drops the events the game queued for the server (damage, hits, fights, moves, shots, entered cars): what
// happened outside a joined session belongs to no life the server knows of.
void DropLocalGameEvents(IGame& game);

class NetClient {
 public:
  using ChatSink = std::function<void(const std::string& text, uint32_t colour)>;

  // `presence` may be null (no presence shown); neither pointer is owned.
  NetClient(IGame* game, std::string playerName, PresenceSink* presence = nullptr, NetClientOptions options = {});
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // A dotted address is dialled at once; a host name is looked up off this thread, and Service dials once the
  // answer is in (true: the attempt is under way). An attempt while an earlier lookup of the host still runs
  // waits for that one.
  bool Connect(const std::string& host, uint16_t port);
  void Service();
  void Reset();

  // For the process's exit, when every other thread is gone: tells the server at once that the player left,
  // with one datagram and no wait, lock or clean-up. False when there was no connection, or when the render
  // thread ended inside ENet, whose state then cannot be trusted.
  bool LeaveNow();

  // One server message; only ever fed packets from the server peer.
  void HandlePacket(const uint8_t* data, size_t length);

  bool ResourcesReady() const;
  ResourceProgress LoadProgress() const;
  std::map<uint16_t, std::string> GetPlayers() const;
  std::map<uint16_t, std::string> GetNpcs() const;
  void ForEachNameplate(const std::function<void(uint16_t id, const std::string& name, float health)>& visit) const;

  // 0 when every id is in use.
  uint16_t AddScriptLabel(const LabelData& label);
  uint16_t AddScriptBlip(const BlipData& blip);
  LabelData* FindScriptLabel(uint16_t id);
  BlipData* FindScriptBlip(uint16_t id);
  void EraseScriptLabel(uint16_t id);
  void EraseScriptBlip(uint16_t id);

  void SendChat(const std::string& text);
  void SendScriptEvent(const std::string& resource, const std::string& event, const std::vector<ScriptValue>& values);
  void DeliverChat(const std::string& text, uint32_t colour);
  void EmitLocalEvent(const std::string& event, std::vector<ScriptValue> values);

  void PushBlips();

  // Resource download and start.
  void OnResourceManifest(ByteReader& reader);
  void OnResourceFile(ByteReader& reader);
  void StartResource(const std::string& name, const std::vector<ScriptListener::File>& files);
  // <cache folder>\<first two hex digits>\<64 hex digits> of the content's digest.
  std::wstring CacheFilePath(const std::array<uint8_t, 32>& digest) const;

  // The 20 Hz state sender.
  void SendUpdates();

  void SetListener(ScriptListener* listener) { listener_ = listener; }
  void SetChatSink(ChatSink sink) { chatSink_ = std::move(sink); }
  void SetCacheFolder(std::wstring folder) { cacheFolder_ = std::move(folder); }

  ConnectionState state() const { return state_; }
  std::optional<uint16_t> ownId() const { return ownId_; }
  const std::string& playerName() const { return playerName_; }
  const WorldSettings& world() const { return world_; }
  const std::string& rejectionText() const { return rejectionText_; }
  // A rejection came since the last welcome, even one whose reason did not read.
  bool rejected() const { return rejected_; }
  bool trafficRole() const { return trafficRole_; }
  const std::map<uint16_t, LabelData>& serverLabels() const { return serverLabels_; }
  const std::map<uint16_t, LabelData>& scriptLabels() const { return scriptLabels_; }
  const std::map<uint16_t, BlipData>& serverBlips() const { return serverBlips_; }
  const std::map<uint16_t, BlipData>& scriptBlips() const { return scriptBlips_; }
  const std::map<uint16_t, RemotePlayerEntry>& remotePlayers() const { return remotePlayers_; }
  const std::set<uint16_t>& streamedVehicles() const { return streamedVehicles_; }
  const std::set<uint16_t>& spawnedObjects() const { return spawnedObjects_; }
  ENetHost* host() const { return host_; }
  ENetPeer* peer() const { return peer_; }

 private:
  struct HostLookup;

  int64_t Now() const;
  int64_t UnixNow() const;
  bool Dial(const std::string& host, const ENetAddress& address);
  // Dials, or logs the failure, once the lookup under way has answered.
  void TakeLookup();
  // Sends on channel 0 reliably, on channel 1 unreliably; nothing without a peer.
  void Send(const ByteWriter& message, uint8_t channel);
  void SendHello();
  bool IsOwnId(uint16_t id) const { return ownId_ && *ownId_ == id; }

  void OnWelcome(ByteReader& reader);
  void OnReject(ByteReader& reader);
  void OnPlayerJoined(ByteReader& reader);
  void OnPlayerLeft(ByteReader& reader);
  void OnPlayerStates(ByteReader& reader);
  void OnPlayersStreamOut(ByteReader& reader);
  void OnPresence(ByteReader& reader);
  void OnResourceCount(ByteReader& reader);
  void OnEntityNative(ByteReader& reader);

  std::map<uint16_t, LabelData> serverLabels_;
  std::map<std::string, PendingResource> pendingResources_;
  // Names started since the resource count: a restart during loading counts once.
  std::set<std::string> startedResources_;
  std::wstring cacheFolder_;
  ResourceProgress progress_;
  uint64_t countedBytes_ = 0;
  uint64_t receivedBaseline_ = 0;
  std::map<uint16_t, LabelData> scriptLabels_;
  uint16_t nextScriptLabelId_ = 1;
  std::map<uint16_t, BlipData> serverBlips_;
  std::map<uint16_t, BlipData> scriptBlips_;
  uint16_t nextScriptBlipId_ = 1;
  int64_t lastBlipPush_ = 0;
  IGame* game_;
  std::string playerName_;
  EnetGuard enet_;
  // Calls into ENet under way; read by LeaveNow on another thread after this one ended.
  std::atomic<int> enetCalls_{0};
  std::shared_ptr<HostLookup> lookup_;  // null: none under way
  std::string lookupHost_;
  uint16_t lookupPort_ = 0;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  ConnectionState state_ = ConnectionState::Idle;
  std::optional<uint16_t> ownId_;
  std::map<uint32_t, TrafficPedCacheEntry> trafficPedCache_;
  std::map<uint16_t, RemotePlayerEntry> remotePlayers_;
  std::set<uint16_t> streamedVehicles_;
  std::set<uint16_t> spawnedObjects_;
  TickGrid sendGrid_{0};  // the state sender's ticks
  int64_t lastService_ = 0;
  int64_t silenceClock_ = 0;
  int64_t connectedAt_ = 0;  // the welcome is due within its limit of this
  bool localPlayerInWorld_ = false;
  std::optional<PlayerStateData> lastSentState_;
  bool trafficRole_ = true;
  PresenceSink* presence_;
  int64_t presenceStart_ = 0;
  uint32_t tickCounter_ = 0;
  bool readySent_ = false;
  WorldSettings world_;
  ScriptListener* listener_ = nullptr;
  std::string rejectionText_;
  bool rejected_ = false;
  ChatSink chatSink_;
  NetClientOptions options_;
};

}  // namespace qor::client
