#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/peers/fake_discord/FakeDiscordChannel.h"

namespace qor::test {
namespace {

// True when `fd` is ready for `events` before the stop pipe becomes readable.
bool WaitReady(int fd, short events, int stop) {
  pollfd entries[] = {{fd, events, 0}, {stop, POLLIN, 0}};
  for (;;) {
    const int ready = poll(entries, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && entries[1].revents == 0 && entries[0].revents != 0;
  }
}

}  // namespace

FakeDiscordChannel::FakeDiscordChannel(std::string name) : name_(std::move(name)) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    stop_ = ends[0];
    stopWrite_ = ends[1];
  }
  sockaddr_un address{};
  if (name_.size() >= sizeof(address.sun_path)) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name_.data(), name_.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  unlink(name_.c_str());
  if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && listen(fd, 8) == 0) {
    listening_ = fd;
  } else if (fd >= 0) {
    close(fd);
  }
}

FakeDiscordChannel::~FakeDiscordChannel() {
  if (listening_ != kNone) {
    close(static_cast<int>(listening_));
    unlink(name_.c_str());
  }
  if (stop_ != kNone) close(static_cast<int>(stop_));
  if (stopWrite_ != kNone) close(static_cast<int>(stopWrite_));
}

bool FakeDiscordChannel::Listening() const { return listening_ != kNone; }

intptr_t FakeDiscordChannel::Accept() {
  if (listening_ == kNone || !WaitReady(static_cast<int>(listening_), POLLIN, static_cast<int>(stop_))) return kNone;
  const int fd = accept4(static_cast<int>(listening_), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? kNone : fd;
}

long FakeDiscordChannel::Read(intptr_t connection, char* buffer, size_t size) {
  const int fd = static_cast<int>(connection);
  if (!WaitReady(fd, POLLIN, static_cast<int>(stop_))) return -1;
  return static_cast<long>(recv(fd, buffer, size, 0));
}

bool FakeDiscordChannel::Write(intptr_t connection, std::string_view bytes) {
  return send(static_cast<int>(connection), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(bytes.size());
}

void FakeDiscordChannel::CloseConnection(intptr_t connection) { close(static_cast<int>(connection)); }

void FakeDiscordChannel::Stop() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(static_cast<int>(stopWrite_), &byte, 1);
}

}  // namespace qor::test
