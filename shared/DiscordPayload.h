#pragma once
// Frames and JSON payloads of Discord's local IPC, apart from any pipe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shared/DiscordActivity.h"

namespace qor {

enum class DiscordOpcode : uint32_t { Handshake = 0, Frame = 1, Close = 2 };

inline constexpr size_t kDiscordHeaderSize = 8;
inline constexpr uint32_t kDiscordMaxPayload = 65536;

// The build's own application, used when an activity names none.
std::string_view DefaultDiscordApplicationId();

struct DiscordFrameHeader {
  uint32_t opcode = 0;
  uint32_t length = 0;
};

// Header and payload in one buffer, so that a frame goes out in a single write.
std::string EncodeDiscordFrame(uint32_t opcode, std::string_view payload);
// Empty when the length is above the limit.
std::optional<DiscordFrameHeader> DecodeDiscordFrameHeader(const char (&bytes)[kDiscordHeaderSize]);

// The longest prefix of at most `maxBytes` that does not end inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);
// Discord rejects texts shorter than 2 bytes and longer than 128.
std::string ClampDiscordText(std::string_view text);

nlohmann::json BuildDiscordActivityJson(const DiscordActivity& activity);
// Compact, sorted keys; bytes that are not UTF-8 become U+FFFD instead of throwing.
std::string DumpDiscordJson(const nlohmann::json& value);

std::string DiscordHandshakePayload(std::string_view applicationId);
// Without an activity the presence is removed.
std::string DiscordSetActivityPayload(const DiscordActivity* activity, uint32_t processId, uint64_t nonce);
inline constexpr std::string_view kDiscordClosePayload = "{}";

bool IsDiscordErrorReply(std::string_view payload);

}  // namespace qor
