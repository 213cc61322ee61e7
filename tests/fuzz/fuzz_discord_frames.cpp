// What the Discord pipe answers, read frame by frame as the presence worker reads it, with the texts the
// worker derives from a reply.

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shared/DiscordPayload.h"

namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

void CheckCut(std::string_view text, size_t maxBytes) {
  const std::string_view cut = qor::CutUtf8(text, maxBytes);
  if (cut.data() != text.data() || cut.size() > maxBytes) std::abort();
  if (text.size() <= maxBytes) {
    if (cut.size() != text.size()) std::abort();
    return;
  }
  // A cut that steps back lands on the start of a character, at most three bytes back.
  if (cut.size() + 3 < maxBytes || (cut.size() < maxBytes && IsContinuation(text[cut.size()]))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  while (stream.size() - at >= qor::kDiscordHeaderSize) {
    char header[qor::kDiscordHeaderSize];
    std::memcpy(header, stream.data() + at, sizeof header);
    at += sizeof header;
    const auto decoded = qor::DecodeDiscordFrameHeader(header);
    if (!decoded) return 0;
    if (decoded->length > qor::kDiscordMaxPayload) std::abort();
    const std::string_view payload = stream.substr(at, decoded->length);
    at += payload.size();
    // A short tail is a frame cut off; a whole one encodes back to its bytes.
    if (payload.size() == decoded->length &&
        qor::EncodeDiscordFrame(decoded->opcode, payload) !=
            stream.substr(at - sizeof header - payload.size(), sizeof header + payload.size())) {
      std::abort();
    }
    qor::IsDiscordErrorReply(payload);
    CheckCut(payload, 200);
    CheckCut(payload, 1);
    if (qor::ClampDiscordText(payload).size() > 128) std::abort();
    // Texts from the pipe go back out in JSON; bytes that are not UTF-8 must not throw.
    qor::DumpDiscordJson(nlohmann::json{{"text", std::string(payload)}});
  }
  return 0;
}
