#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/cef/chromium/LoopbackSocket.h"

namespace cef_chromium {

LoopbackSocket::~LoopbackSocket() { Close(); }

bool LoopbackSocket::Connect(int port) {
  int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return false;
  }
  int noDelay = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  handle_ = s;
  return true;
}

bool LoopbackSocket::SendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

long LoopbackSocket::Receive(char* buffer, size_t size) { return recv(static_cast<int>(handle_), buffer, size, 0); }

void LoopbackSocket::SetReceiveTimeout(long milliseconds) {
  timeval timeout{milliseconds / 1000, static_cast<suseconds_t>(milliseconds % 1000 * 1000)};
  setsockopt(static_cast<int>(handle_), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

void LoopbackSocket::Shutdown() {
  if (handle_ != -1) shutdown(static_cast<int>(handle_), SHUT_RDWR);
}

void LoopbackSocket::Close() {
  if (handle_ != -1) close(static_cast<int>(handle_));
  handle_ = -1;
}

LoopbackListener::~LoopbackListener() {
  Shutdown();
  intptr_t handle = handle_.exchange(-1);
  if (handle != -1) close(static_cast<int>(handle));
}

bool LoopbackListener::Listen() {
  int s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 16) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(s);
    return false;
  }
  port_ = ntohs(address.sin_port);
  handle_ = s;
  return true;
}

bool LoopbackListener::Accept(LoopbackSocket& connection) {
  intptr_t handle = handle_;
  if (handle == -1) return false;
  int s = accept(static_cast<int>(handle), nullptr, nullptr);
  if (s < 0) return false;
  int noDelay = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  connection.Close();
  connection.handle_ = s;
  return true;
}

void LoopbackListener::Shutdown() {
  intptr_t handle = handle_;
  if (handle != -1) shutdown(static_cast<int>(handle), SHUT_RDWR);
}

}  // namespace cef_chromium
