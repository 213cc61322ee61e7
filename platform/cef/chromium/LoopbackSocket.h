#pragma once
// Blocking TCP on 127.0.0.1 (Winsock on Windows): a connection, and a listener that takes connections.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cef_chromium {

class LoopbackSocket {
 public:
  LoopbackSocket() = default;
  ~LoopbackSocket();
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  bool Connect(int port);
  bool SendAll(std::string_view bytes);
  // Bytes read; 0 when the peer closed, negative on an error.
  long Receive(char* buffer, size_t size);
  // Receive gives up after this long; 0 waits for ever.
  void SetReceiveTimeout(long milliseconds);
  // Wakes a thread blocked in Receive.
  void Shutdown();

 private:
  void Close();
  intptr_t handle_ = -1;
  friend class LoopbackListener;
};

class LoopbackListener {
 public:
  LoopbackListener() = default;
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Listens on a free port of 127.0.0.1.
  bool Listen();
  int Port() const { return port_; }
  // Waits for the next connection; false once shut down.
  bool Accept(LoopbackSocket& connection);
  // Wakes a thread blocked in Accept; later calls fail.
  void Shutdown();

 private:
  std::atomic<intptr_t> handle_{-1};
  int port_ = 0;
};

}  // namespace cef_chromium
