#pragma once
// The server end of one IPC name: a named pipe on Windows, a local socket elsewhere.
// Stop, from any thread, ends a waiting Accept, Read or Write at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor::test {

class FakeDiscordChannel {
 public:
  static constexpr intptr_t kNone = -1;

  // Listens from construction on, so a client that comes early finds the name.
  explicit FakeDiscordChannel(std::string name);
  ~FakeDiscordChannel();
  FakeDiscordChannel(const FakeDiscordChannel&) = delete;
  FakeDiscordChannel& operator=(const FakeDiscordChannel&) = delete;

  bool Listening() const;
  // The next client, kNone once stopped. Another client may connect while this one is served.
  intptr_t Accept();
  // Count read, 0 or less when the client closed, on an error, or once stopped.
  long Read(intptr_t connection, char* buffer, size_t size);
  bool Write(intptr_t connection, std::string_view bytes);
  void CloseConnection(intptr_t connection);
  void Stop();

 private:
  std::string name_;
  intptr_t listening_ = kNone;
  intptr_t stop_ = kNone;       // Windows: manual-reset event; elsewhere: read end of a pipe
  intptr_t stopWrite_ = kNone;  // elsewhere: write end of that pipe
};

}  // namespace qor::test
