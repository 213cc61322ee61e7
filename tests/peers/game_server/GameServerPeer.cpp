#include "tests/peers/game_server/GameServerPeer.h"

#include <cstdio>

namespace qor::test {

GameServerPeer::GameServerPeer(uint16_t port, ENetInterceptCallback intercept) {
  enet_initialize();
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  host_ = enet_host_create(&address, 8, 2, 0, 0);
  if (host_ == nullptr) return;
  port_ = host_->address.port;
  host_->intercept = intercept;
  thread_ = std::thread([this] { Run(); });
}

GameServerPeer::~GameServerPeer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (host_ != nullptr) enet_host_destroy(host_);
  enet_deinitialize();
}

void GameServerPeer::AnswerHelloWithWelcome(wire::Welcome welcome) {
  std::lock_guard hold(lock_);
  answer_ = HelloAnswer::Welcome;
  welcome_ = std::move(welcome);
}

void GameServerPeer::AnswerHelloWithReject(std::string reason) {
  std::lock_guard hold(lock_);
  answer_ = HelloAnswer::Reject;
  rejectReason_ = std::move(reason);
}

void GameServerPeer::AnswerHelloWithNothing() {
  std::lock_guard hold(lock_);
  answer_ = HelloAnswer::Nothing;
}

void GameServerPeer::SetAfterWelcome(std::vector<std::vector<uint8_t>> messages) {
  std::lock_guard hold(lock_);
  afterWelcome_ = std::move(messages);
}

void GameServerPeer::ServeResource(std::string name, std::vector<wire::ResourceFile> files) {
  std::lock_guard hold(lock_);
  resourceName_ = std::move(name);
  resourceFiles_ = std::move(files);
}

namespace {

void SendTo(ENetPeer* peer, const std::vector<uint8_t>& message, uint8_t channel) {
  ENetPacket* packet = enet_packet_create(message.data(), message.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (enet_peer_send(peer, channel, packet) < 0) enet_packet_destroy(packet);
}

}  // namespace

bool GameServerPeer::Send(const std::vector<uint8_t>& message, uint8_t channel) {
  std::lock_guard hold(lock_);
  if (newest_ == nullptr) return false;
  SendTo(newest_, message, channel);
  enet_host_flush(host_);
  return true;
}

void GameServerPeer::Disconnect() {
  std::lock_guard hold(lock_);
  if (newest_ != nullptr) enet_peer_disconnect(newest_, 0);
}

void GameServerPeer::SetObserver(std::function<void(const ClientMessage&)> observer) {
  std::lock_guard hold(lock_);
  observer_ = std::move(observer);
}

std::vector<ClientMessage> GameServerPeer::Messages() {
  std::lock_guard hold(lock_);
  return messages_;
}

std::vector<std::string> GameServerPeer::ChannelFaults() {
  std::lock_guard hold(lock_);
  return faults_;
}

std::vector<std::string> GameServerPeer::RequestFaults() {
  std::lock_guard hold(lock_);
  return requestFaults_;
}

void GameServerPeer::OnResourceRequest(ENetPeer* peer, const std::vector<uint8_t>& message) {
  if (resourceName_.empty()) return;  // the test answers requests itself
  const auto request = wire::ParseResourceRequest(message);
  if (!request) {
    requestFaults_.push_back("a resource request that does not read whole");
    return;
  }
  if (request->resource != resourceName_) {
    requestFaults_.push_back("a request for resource '" + request->resource + "'");
    return;
  }
  for (std::string& fault : wire::ResourceRequestFaults(*request, resourceFiles_)) {
    requestFaults_.push_back(std::move(fault));
  }
  for (const auto& [index, digest] : request->files) {
    if (index >= resourceFiles_.size()) continue;
    if (index >= holdFrom_)
      held_.emplace_back(peer, peer->data, index);
    else
      SendTo(peer, wire::BuildResourceFile(resourceName_, index, resourceFiles_[index]), 0);
  }
}

void GameServerPeer::HoldResourceFilesFrom(size_t index) {
  std::lock_guard hold(lock_);
  holdFrom_ = index;
}

void GameServerPeer::ReleaseResourceFiles() {
  std::lock_guard hold(lock_);
  holdFrom_ = SIZE_MAX;
  // Only to the connection that asked: ENet reuses a gone peer's slot.
  for (const auto& [peer, connection, index] : held_) {
    if (peer->state == ENET_PEER_STATE_CONNECTED && peer->data == connection)
      SendTo(peer, wire::BuildResourceFile(resourceName_, index, resourceFiles_[index]), 0);
  }
  held_.clear();
}

int GameServerPeer::Connections() {
  std::lock_guard hold(lock_);
  return connections_;
}

int GameServerPeer::Disconnections() {
  std::lock_guard hold(lock_);
  return disconnections_;
}

std::vector<uint16_t> GameServerPeer::ClientPorts() {
  std::lock_guard hold(lock_);
  return clientPorts_;
}

bool GameServerPeer::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

void GameServerPeer::OnReceive(ENetPeer* peer, const ENetEvent& event) {
  ClientMessage message;
  message.connection = static_cast<int>(reinterpret_cast<intptr_t>(peer->data));
  message.channel = event.channelID;
  message.reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
  message.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
  const uint8_t want = wire::ExpectedChannel(message.id());
  if (message.channel != want || message.reliable != (want == 0)) {
    char text[96];
    std::snprintf(text, sizeof text, "message %u on channel %u, %s", message.id(), message.channel,
                  message.reliable ? "reliable" : "unreliable");
    faults_.push_back(text);
  }
  messages_.push_back(message);
  if (observer_) observer_(message);
  if (message.id() == 85) OnResourceRequest(peer, message.bytes);
  if (message.id() != 1) return;
  if (answer_ == HelloAnswer::Welcome) {
    SendTo(peer, wire::BuildWelcome(welcome_), 0);
    for (const auto& extra : afterWelcome_) SendTo(peer, extra, 0);
    if (!resourceName_.empty()) SendTo(peer, wire::BuildResourceManifest(resourceName_, resourceFiles_), 0);
  } else if (answer_ == HelloAnswer::Reject) {
    SendTo(peer, wire::BuildReject(rejectReason_), 0);
    enet_peer_disconnect_later(peer, 0);
  }
}

void GameServerPeer::Run() {
  while (!stop_) {
    if (silent_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    {
      std::lock_guard hold(lock_);
      ENetEvent event;
      while (enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
          case ENET_EVENT_TYPE_CONNECT:
            ++connections_;
            event.peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(connections_));
            clientPorts_.push_back(event.peer->address.port);
            newest_ = event.peer;
            break;
          case ENET_EVENT_TYPE_DISCONNECT:
            ++disconnections_;
            if (newest_ == event.peer) newest_ = nullptr;
            break;
          case ENET_EVENT_TYPE_RECEIVE:
            OnReceive(event.peer, event);
            enet_packet_destroy(event.packet);
            break;
          default:
            break;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace qor::test
