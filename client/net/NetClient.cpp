#include "client/net/NetClient.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "client/net/IdAllocator.h"
#include "client/net/ProtocolRecords.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

class EnetCall {
 public:
  explicit EnetCall(std::atomic<int>& calls) : calls_(calls) { ++calls_; }
  ~EnetCall() { --calls_; }
  EnetCall(const EnetCall&) = delete;
  EnetCall& operator=(const EnetCall&) = delete;

 private:
  std::atomic<int>& calls_;
};

std::optional<uint32_t> LookUpWithEnet(const std::string& host) {
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) return std::nullopt;
  return address.host;
}

}  // namespace

// Shared with the lookup's thread, which may still run when the client has given the lookup up.
struct NetClient::HostLookup {
  std::mutex lock;
  bool done = false;
  std::optional<uint32_t> address;
};

NetClient::NetClient(IGame* game, std::string playerName, PresenceSink* presence, NetClientOptions options)
    : game_(game), playerName_(std::move(playerName)), presence_(presence), options_(std::move(options)) {
  world_.season = 1;
  world_.traffic = true;
  world_.police = false;
  world_.showNames = true;
  world_.showHealthBars = false;
  world_.movementLimit = true;
  if (options_.webDomain.empty()) options_.webDomain = QOR_WEB_DOMAIN;
  sendGrid_ = TickGrid(options_.sendIntervalNs);
}

NetClient::~NetClient() {
  if (peer_ != nullptr && state_ != ConnectionState::Idle) enet_peer_disconnect_now(peer_, 0);
  Reset();
}

int64_t NetClient::Now() const {
  if (options_.steadyClock) return options_.steadyClock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t NetClient::UnixNow() const {
  if (options_.unixClock) return options_.unixClock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool NetClient::Connect(const std::string& host, uint16_t port) {
  const EnetCall call(enetCalls_);
  if (peer_ != nullptr && state_ != ConnectionState::Idle) enet_peer_disconnect_now(peer_, 0);
  // Kept through the reset, so that an attempt at the same host waits for the lookup under way.
  std::shared_ptr<HostLookup> running = std::move(lookup_);
  Reset();
  if (!enet_.ok()) {
    Log("[client] failed to initialize ENet");
    return false;
  }
  // A name may take the resolver seconds: looked up on a thread of its own, so that the frames go on.
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, host.c_str()) == 0) {
    address.port = port;
    return Dial(host, address);
  }
  lookupPort_ = port;
  if (running != nullptr && lookupHost_ == host) {
    lookup_ = std::move(running);
    return true;
  }
  std::shared_ptr<HostLookup> lookup;
  try {
    lookup = std::make_shared<HostLookup>();
    std::thread([lookup, host, resolve = options_.resolveHost] {
      std::optional<uint32_t> found;
      try {
        found = resolve ? resolve(host) : LookUpWithEnet(host);
      } catch (...) {
      }
      const std::lock_guard hold(lookup->lock);
      lookup->address = found;
      lookup->done = true;
    }).detach();
  } catch (const std::exception&) {
    LogFormat("[client] cannot resolve {}", host);
    return false;
  }
  lookup_ = std::move(lookup);
  lookupHost_ = host;
  return true;
}

void NetClient::TakeLookup() {
  std::optional<uint32_t> found;
  {
    const std::lock_guard hold(lookup_->lock);
    if (!lookup_->done) return;
    found = lookup_->address;
  }
  lookup_.reset();
  if (!found) {
    LogFormat("[client] cannot resolve {}", lookupHost_);
    return;
  }
  ENetAddress address{};
  address.host = *found;
  address.port = lookupPort_;
  Dial(lookupHost_, address);
}

bool NetClient::Dial(const std::string& host, const ENetAddress& address) {
  const EnetCall call(enetCalls_);
  host_ = enet_host_create(nullptr, 1, 2, 0, 0);
  if (host_ == nullptr) return false;
  host_->mtu = options_.mtu;
  peer_ = enet_host_connect(host_, &address, 2, 0);
  if (peer_ == nullptr) {
    Reset();
    return false;
  }
  LogFormat("[client] connecting to {}:{} as '{}'", host, address.port, playerName_);
  state_ = ConnectionState::Connecting;
  return true;
}

void NetClient::SendHello() {
  ByteWriter hello;
  hello.PutU8(static_cast<uint8_t>(ClientMsg::Hello));
  hello.PutU32(kProtocolVersion);
  hello.PutU8(game_->GetEdition());
  if (!WriteWholeString(hello, playerName_)) {
    // A server that never hears a hello would keep the client connected and silent for good.
    Log("[client] the player name is too long to send");
    // The connection's acknowledgement goes first, so the server sees a connection that ends, not a stray.
    enet_host_flush(host_);
    enet_peer_disconnect_now(peer_, 0);
    Reset();
    return;
  }
  Send(hello, kReliableChannel);
}

void NetClient::Send(const ByteWriter& message, uint8_t channel) {
  if (peer_ == nullptr) return;
  const EnetCall call(enetCalls_);
  EnetSend(peer_, message.bytes(), channel);
}

void NetClient::Service() {
  if (lookup_ != nullptr) TakeLookup();
  if (host_ == nullptr) return;
  const EnetCall call(enetCalls_);
  ENetEvent event;
  // One round of socket work per frame, then the events it brought. Asking ENet until it has nothing would read
  // the socket once more every frame, and under Wine each socket call is a trip through the wineserver: what
  // arrives meanwhile is taken by the next frame. A failing call ends the round.
  int got = enet_host_service(host_, &event, 0);
  while (got > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (event.peer != peer_) break;
        Log("[client] connected, sending hello");
        state_ = ConnectionState::Connected;
        silenceClock_ = Now();
        connectedAt_ = silenceClock_;
        enet_peer_timeout(peer_, options_.peerTimeoutLimit, options_.peerTimeoutMinimumMs,
                          options_.peerTimeoutMaximumMs);
        SendHello();
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer != peer_) break;
        Log(state_ == ConnectionState::Connecting ? "[client] could not reach the server"
                                                  : "[client] disconnected by server");
        Reset();
        return;
      case ENET_EVENT_TYPE_RECEIVE:
        if (event.peer == peer_) HandlePacket(event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
      default:
        break;
    }
    // A handled packet may have reset the connection.
    if (host_ == nullptr) return;
    got = enet_host_check_events(host_, &event);
  }
  // ENet drops unreliable packets while the round trip grows, and a long frame or a loaded machine grows it: the
  // own state must still go out every tick. Held open each frame, as a server's throttle settings take over the
  // peer's when they arrive; only this peer's sending, so the server's is its own. Not before the connection is
  // up: ENet refuses a server whose answer does not repeat the settings the connect request carried.
  if (peer_ != nullptr && (state_ == ConnectionState::Connected || state_ == ConnectionState::Joined)) {
    peer_->packetThrottleDeceleration = 0;
    peer_->packetThrottle = peer_->packetThrottleLimit;
  }

  const int64_t now = Now();
  // A long frame (a loading screen that holds Present, a minimised game) is no silence of the server, and no
  // lateness of its welcome either: the hello goes out only with the frame after the connection came up.
  if (now - lastService_ > options_.pauseNs) {
    silenceClock_ = now;
    connectedAt_ = now;
  }
  lastService_ = now;

  if (peer_ != nullptr && (state_ == ConnectionState::Connected || state_ == ConnectionState::Joined) &&
      now - silenceClock_ > options_.silenceNs &&
      static_cast<uint32_t>(enet_time_get() - peer_->lastReceiveTime) > options_.silenceMs) {
    Log("[client] the server went silent, connecting again");
    enet_peer_reset(peer_);
    Reset();
    return;
  }

  if (state_ == ConnectionState::Connected && now - connectedAt_ > options_.welcomeTimeoutNs) {
    Log("[client] the server sent no welcome, connecting again");
    enet_peer_disconnect_now(peer_, 0);
    Reset();
    return;
  }

  if (now - lastBlipPush_ > options_.blipPushNs) {
    lastBlipPush_ = now;
    PushBlips();
  }

  if (state_ == ConnectionState::Joined && sendGrid_.Take(now)) SendUpdates();
}

void NetClient::PushBlips() {
  std::map<uint32_t, BlipData> blips;
  for (const auto& [id, blip] : serverBlips_) blips.emplace(id, blip);
  for (const auto& [id, blip] : scriptBlips_) blips.emplace(uint32_t{id} + 0x10000, blip);
  game_->SyncBlips(std::move(blips));
}

void NetClient::Reset() {
  const EnetCall call(enetCalls_);
  // A lookup still under way answers no one now.
  lookup_.reset();
  lastSentState_.reset();
  if (presence_ != nullptr) presence_->ClearActivity();
  presenceStart_ = 0;
  serverLabels_.clear();
  progress_ = ResourceProgress{};
  startedResources_.clear();
  // A new session must hear every traffic character's details again.
  trafficPedCache_.clear();
  scriptLabels_.clear();
  serverBlips_.clear();
  scriptBlips_.clear();
  PushBlips();
  for (const auto& [id, entry] : remotePlayers_) {
    if (entry.streamedIn) game_->DespawnRemotePlayer(id);
  }
  remotePlayers_.clear();
  for (uint16_t id : streamedVehicles_) game_->DespawnVehicle(id);
  streamedVehicles_.clear();
  for (uint16_t id : spawnedObjects_) game_->DespawnObject(id);
  spawnedObjects_.clear();
  pendingResources_.clear();
  ownId_.reset();
  readySent_ = false;
  if (listener_ != nullptr) listener_->OnStopAll();
  if (host_ != nullptr) enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  state_ = ConnectionState::Idle;
}

bool NetClient::LeaveNow() {
  if (enetCalls_.load() != 0 || peer_ == nullptr || state_ == ConnectionState::Idle) return false;
  // The host is left as it is: freeing it now gains nothing, and the process ends with it.
  enet_peer_disconnect_now(peer_, 0);
  peer_ = nullptr;
  state_ = ConnectionState::Idle;
  return true;
}

bool NetClient::ResourcesReady() const {
  return progress_.announced &&
         static_cast<int64_t>(progress_.resourcesStarted) >= static_cast<int64_t>(progress_.resourcesAnnounced);
}

ResourceProgress NetClient::LoadProgress() const {
  ResourceProgress copy = progress_;
  uint64_t loaded = countedBytes_;
  if (host_ != nullptr && progress_.announced && progress_.resourcesStarted < progress_.resourcesAnnounced) {
    // The host's counter is 32 bits and wraps; the difference is taken in the same width.
    const uint32_t received =
        static_cast<uint32_t>(host_->totalReceivedData) - static_cast<uint32_t>(receivedBaseline_);
    loaded = std::max<uint64_t>(loaded, received);
  }
  copy.bytesShown = std::min(progress_.totalBytes, loaded);
  return copy;
}

std::map<uint16_t, std::string> NetClient::GetPlayers() const {
  std::map<uint16_t, std::string> players;
  for (const auto& [id, entry] : remotePlayers_) {
    if (id < kFirstServerCharacterId) players.emplace(id, entry.name);
  }
  return players;
}

std::map<uint16_t, std::string> NetClient::GetNpcs() const {
  std::map<uint16_t, std::string> npcs;
  for (const auto& [id, entry] : remotePlayers_) {
    if (id >= kFirstScriptNpcId && id <= kLastScriptNpcId && entry.streamedIn) npcs.emplace(id, entry.name);
  }
  return npcs;
}

void NetClient::ForEachNameplate(
    const std::function<void(uint16_t id, const std::string& name, float health)>& visit) const {
  for (const auto& [id, entry] : remotePlayers_) {
    if (entry.streamedIn) visit(id, entry.name, entry.health);
  }
}

uint16_t NetClient::AddScriptLabel(const LabelData& label) {
  const uint16_t id = AllocateId(scriptLabels_, nextScriptLabelId_);
  if (id != 0) scriptLabels_[id] = label;
  return id;
}

uint16_t NetClient::AddScriptBlip(const BlipData& blip) {
  const uint16_t id = AllocateId(scriptBlips_, nextScriptBlipId_);
  if (id != 0) scriptBlips_[id] = blip;
  return id;
}

LabelData* NetClient::FindScriptLabel(uint16_t id) {
  auto found = scriptLabels_.find(id);
  return found == scriptLabels_.end() ? nullptr : &found->second;
}

BlipData* NetClient::FindScriptBlip(uint16_t id) {
  auto found = scriptBlips_.find(id);
  return found == scriptBlips_.end() ? nullptr : &found->second;
}

void NetClient::EraseScriptLabel(uint16_t id) { scriptLabels_.erase(id); }

void NetClient::EraseScriptBlip(uint16_t id) { scriptBlips_.erase(id); }

void NetClient::DeliverChat(const std::string& text, uint32_t colour) {
  if (chatSink_) chatSink_(text, colour);
}

void NetClient::EmitLocalEvent(const std::string& event, std::vector<ScriptValue> values) {
  if (listener_ != nullptr) listener_->OnLocalEvent(event, values);
}

void NetClient::StartResource(const std::string& name, const std::vector<ScriptListener::File>& files) {
  LogFormat("[client] resource {} ({} file(s))", name, files.size());
  startedResources_.insert(name);
  progress_.resourcesStarted = static_cast<uint32_t>(startedResources_.size());
  for (const ScriptListener::File& file : files) countedBytes_ += file.path.size() + file.content.size();
  if (listener_ != nullptr) listener_->OnResourceStart(name, files);
}

}  // namespace qor::client
