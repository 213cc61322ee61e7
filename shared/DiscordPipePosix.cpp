#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "shared/DiscordPipe.h"

namespace qor {
namespace {

// Waits until the socket is ready for `events`, at most `limit`.
bool WaitReady(int fd, short events, std::chrono::milliseconds limit) {
  pollfd entry{fd, events, 0};
  int ready;
  do {
    ready = poll(&entry, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

std::string DefaultDiscordPipePrefix() {
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"}) {
    const char* folder = std::getenv(variable);
    if (folder != nullptr && *folder != '\0') return fmt::format("{}/discord-ipc-", folder);
  }
  return "/tmp/discord-ipc-";
}

uint32_t DiscordProcessId() { return static_cast<uint32_t>(getpid()); }

bool DiscordPipe::Open(const std::string& prefix) {
  Close();
  for (int slot = 0; slot <= 9; ++slot) {
    const std::string path = fmt::format("{}{}", prefix, slot);
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      handle_ = fd;
      return true;
    }
    close(fd);
  }
  return false;
}

bool DiscordPipe::Write(std::string_view bytes) {
  if (!IsOpen()) return false;
  const int fd = static_cast<int>(handle_);
  if (!WaitReady(fd, POLLOUT, ioLimit_)) return false;
  // A socket may take a large frame in parts; the frame still counts as one write.
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitReady(fd, POLLOUT, ioLimit_)) return false;
    } else if (!(sent < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

long DiscordPipe::Read(char* buffer, size_t size) {
  if (!IsOpen()) return -1;
  const int fd = static_cast<int>(handle_);
  if (!WaitReady(fd, POLLIN, ioLimit_)) return -1;
  ssize_t got;
  do {
    got = recv(fd, buffer, size, 0);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

void DiscordPipe::Close() {
  if (!IsOpen()) return;
  close(static_cast<int>(handle_));
  handle_ = kInvalid;
}

}  // namespace qor
