#pragma once
// A blocking TCP connection to a port on 127.0.0.1 (Winsock on Windows).

#include <cstddef>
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
};

}  // namespace cef_chromium
