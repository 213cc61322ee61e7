#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/cef/chromium/LoopbackSocket.h"

namespace cef_chromium {
namespace {

SOCKET TcpSocket() {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
  return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

}  // namespace

LoopbackSocket::~LoopbackSocket() { Close(); }

bool LoopbackSocket::Connect(int port) {
  SOCKET s = TcpSocket();
  if (s == INVALID_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return false;
  }
  BOOL noDelay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  handle_ = static_cast<intptr_t>(s);
  return true;
}

bool LoopbackSocket::SendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    int sent = send(static_cast<SOCKET>(handle_), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

long LoopbackSocket::Receive(char* buffer, size_t size) {
  return recv(static_cast<SOCKET>(handle_), buffer, static_cast<int>(size), 0);
}

void LoopbackSocket::SetReceiveTimeout(long milliseconds) {
  DWORD timeout = static_cast<DWORD>(milliseconds);
  setsockopt(static_cast<SOCKET>(handle_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
             sizeof timeout);
}

void LoopbackSocket::Shutdown() {
  if (handle_ != -1) shutdown(static_cast<SOCKET>(handle_), SD_BOTH);
}

void LoopbackSocket::Close() {
  if (handle_ != -1) closesocket(static_cast<SOCKET>(handle_));
  handle_ = -1;
}

LoopbackListener::~LoopbackListener() { Shutdown(); }

bool LoopbackListener::Listen() {
  SOCKET s = TcpSocket();
  if (s == INVALID_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 16) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(s);
    return false;
  }
  port_ = ntohs(address.sin_port);
  handle_ = static_cast<intptr_t>(s);
  return true;
}

bool LoopbackListener::Accept(LoopbackSocket& connection) {
  intptr_t handle = handle_;
  if (handle == -1) return false;
  SOCKET s = accept(static_cast<SOCKET>(handle), nullptr, nullptr);
  if (s == INVALID_SOCKET) return false;
  BOOL noDelay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  connection.Close();
  connection.handle_ = static_cast<intptr_t>(s);
  return true;
}

// Winsock wakes a blocked accept only when its socket is closed.
void LoopbackListener::Shutdown() {
  intptr_t handle = handle_.exchange(-1);
  if (handle != -1) closesocket(static_cast<SOCKET>(handle));
}

}  // namespace cef_chromium
