#pragma once
// The little of WebSocket that a DevTools client on loopback needs: the opening handshake, masked client text
// frames and the server's unmasked frames.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cef_chromium {

struct Endpoint {
  std::string host;
  int port = 0;
  std::string path;
};

// "ws://127.0.0.1:PORT/devtools/browser/ID"; nullopt for anything not on loopback.
std::optional<Endpoint> ParseDevToolsUrl(std::string_view url);

std::string HandshakeRequest(const Endpoint& endpoint, std::string_view key);
// The length of the response head once it has arrived whole (0 while it has not), and whether it accepts.
size_t HandshakeHeadLength(std::string_view received);
bool HandshakeAccepted(std::string_view head);

enum Opcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

std::string ClientFrame(Opcode opcode, std::string_view payload, uint32_t mask);

struct ServerFrame {
  Opcode opcode = kText;
  bool fin = true;
  std::string payload;
};
enum class FrameRead { Frame, Incomplete, TooLarge, Bad };
// Takes one whole frame off the front of `buffer`. Frames larger than `limit` bytes are TooLarge.
FrameRead TakeServerFrame(std::string& buffer, ServerFrame& frame, size_t limit);

// A message out of its data frames; control frames may come between the fragments.
class MessageJoiner {
 public:
  enum class Result { Pending, Whole, TooLarge, Bad };
  explicit MessageJoiner(size_t limit) : limit_(limit) {}
  // A text, binary or continuation frame. After Whole, the message is in MessageOpcode() and Message() until the next
  // Add; after TooLarge or Bad the stream cannot be read on.
  Result Add(const ServerFrame& frame);
  // The same, taking the payload of a whole message instead of copying it (the frame keeps a spare buffer).
  Result Add(ServerFrame&& frame);
  Opcode MessageOpcode() const { return opcode_; }
  const std::string& Message() const { return message_; }
  std::string& Message() { return message_; }

 private:
  const size_t limit_;
  bool open_ = false;
  bool whole_ = false;
  Opcode opcode_ = kText;
  std::string message_;
};

}  // namespace cef_chromium
