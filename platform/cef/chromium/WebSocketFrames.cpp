#include "platform/cef/chromium/WebSocketFrames.h"

#include <charconv>

namespace cef_chromium {

std::optional<Endpoint> ParseDevToolsUrl(std::string_view url) {
  constexpr std::string_view scheme = "ws://";
  if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
  url.remove_prefix(scheme.size());
  size_t slash = url.find('/');
  std::string_view authority = url.substr(0, slash);
  std::string path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
  size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = authority.substr(0, colon), portText = authority.substr(colon + 1);
  if (host != "127.0.0.1" && host != "localhost") return std::nullopt;
  int port = 0;
  auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (error != std::errc() || end != portText.data() + portText.size() || port <= 0 || port > 65535) {
    return std::nullopt;
  }
  return Endpoint{"127.0.0.1", port, path};
}

std::string HandshakeRequest(const Endpoint& endpoint, std::string_view key) {
  std::string request = "GET " + endpoint.path + " HTTP/1.1\r\n";
  request += "Host: " + endpoint.host + ":" + std::to_string(endpoint.port) + "\r\n";
  request += "Upgrade: websocket\r\nConnection: Upgrade\r\n";
  request += "Sec-WebSocket-Key: " + std::string(key) + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  return request;
}

size_t HandshakeHeadLength(std::string_view received) {
  size_t end = received.find("\r\n\r\n");
  return end == std::string_view::npos ? 0 : end + 4;
}

bool HandshakeAccepted(std::string_view head) {
  return head.substr(0, 12) == "HTTP/1.1 101" && head.size() > 12 && (head[12] == ' ' || head[12] == '\r');
}

std::string ClientFrame(Opcode opcode, std::string_view payload, uint32_t mask) {
  std::string frame;
  frame.push_back(static_cast<char>(0x80 | opcode));
  size_t n = payload.size();
  if (n < 126) {
    frame.push_back(static_cast<char>(0x80 | n));
  } else if (n <= 0xFFFF) {
    frame.push_back(static_cast<char>(0x80 | 126));
    frame.push_back(static_cast<char>(n >> 8));
    frame.push_back(static_cast<char>(n));
  } else {
    frame.push_back(static_cast<char>(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(static_cast<uint64_t>(n) >> shift));
  }
  const char key[4] = {static_cast<char>(mask >> 24), static_cast<char>(mask >> 16), static_cast<char>(mask >> 8),
                       static_cast<char>(mask)};
  frame.append(key, 4);
  for (size_t i = 0; i < n; ++i) frame.push_back(static_cast<char>(payload[i] ^ key[i % 4]));
  return frame;
}

FrameRead TakeServerFrame(std::string& buffer, ServerFrame& frame, size_t limit) {
  if (buffer.size() < 2) return FrameRead::Incomplete;
  auto b0 = static_cast<uint8_t>(buffer[0]), b1 = static_cast<uint8_t>(buffer[1]);
  if ((b0 & 0x70) || (b1 & 0x80)) return FrameRead::Bad;  // no extensions; servers never mask
  uint64_t length = b1 & 0x7F;
  size_t head = 2;
  if (length >= 126) {
    size_t bytes = length == 126 ? 2 : 8;
    if (buffer.size() < 2 + bytes) return FrameRead::Incomplete;
    length = 0;
    for (size_t i = 0; i < bytes; ++i) length = (length << 8) | static_cast<uint8_t>(buffer[2 + i]);
    head += bytes;
  }
  if (length > limit) return FrameRead::TooLarge;
  const size_t whole = head + static_cast<size_t>(length);
  if (buffer.size() < whole) {
    // A screencast frame is megabytes read 64 KiB at a time: room for all of it at once, not growth by copies.
    if (buffer.capacity() < whole) buffer.reserve(whole);
    return FrameRead::Incomplete;
  }
  frame.opcode = static_cast<Opcode>(b0 & 0x0F);
  frame.fin = (b0 & 0x80) != 0;
  if (buffer.size() == whole) {
    // Nothing follows it yet: its bytes move rather than being copied into a new buffer of their size.
    frame.payload.swap(buffer);
    frame.payload.erase(0, head);
    buffer.clear();
  } else {
    frame.payload.assign(buffer, head, static_cast<size_t>(length));
    buffer.erase(0, whole);
  }
  return FrameRead::Frame;
}

MessageJoiner::Result MessageJoiner::Add(const ServerFrame& frame) {
  if (whole_) {
    message_.clear();
    whole_ = false;
  }
  if ((frame.opcode == kContinuation) != open_) return Result::Bad;  // a fragment of no message, or one cut short
  if (!open_) opcode_ = frame.opcode;
  if (frame.payload.size() > limit_ - message_.size()) return Result::TooLarge;
  message_ += frame.payload;
  open_ = !frame.fin;
  whole_ = frame.fin;
  return whole_ ? Result::Whole : Result::Pending;
}

MessageJoiner::Result MessageJoiner::Add(ServerFrame&& frame) {
  if (open_ || !frame.fin || frame.opcode == kContinuation || frame.payload.size() > limit_) {
    return Add(static_cast<const ServerFrame&>(frame));
  }
  opcode_ = frame.opcode;
  message_.swap(frame.payload);
  whole_ = true;
  return Result::Whole;
}

}  // namespace cef_chromium
