#include "shared/DiscordPayload.h"

#include <string>

#ifndef QOR_DISCORD_APPLICATION_ID
#error "QOR_DISCORD_APPLICATION_ID is set by the build"
#endif

namespace qor {
namespace {

using Json = nlohmann::json;

constexpr size_t kTextLimit = 128;
constexpr size_t kLabelLimit = 32;
constexpr size_t kUrlLimit = 512;
constexpr size_t kMaxButtons = 2;
constexpr std::string_view kSecureScheme = "https://";

void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t GetU32(const char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool Qualifies(const DiscordButton& button) {
  return !button.label.empty() && button.url.size() >= kSecureScheme.size() && button.url.starts_with(kSecureScheme);
}

}  // namespace

std::string_view DefaultDiscordApplicationId() { return QOR_DISCORD_APPLICATION_ID; }

std::string EncodeDiscordFrame(uint32_t opcode, std::string_view payload) {
  std::string frame;
  frame.reserve(kDiscordHeaderSize + payload.size());
  PutU32(frame, opcode);
  PutU32(frame, static_cast<uint32_t>(payload.size()));
  frame.append(payload);
  return frame;
}

std::optional<DiscordFrameHeader> DecodeDiscordFrameHeader(const char (&bytes)[kDiscordHeaderSize]) {
  DiscordFrameHeader header{GetU32(bytes), GetU32(bytes + 4)};
  if (header.length > kDiscordMaxPayload) return std::nullopt;
  return header;
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Step back over at most three continuation bytes to the start of the character the cut falls in.
  size_t end = maxBytes;
  for (int steps = 0; steps < 3 && end > 0 && IsContinuation(text[end]); ++steps) --end;
  if (IsContinuation(text[end])) end = maxBytes;  // not UTF-8 here anyway: the dump replaces it
  return text.substr(0, end);
}

std::string ClampDiscordText(std::string_view text) {
  if (text.size() >= 2) return std::string(CutUtf8(text, kTextLimit));
  return std::string(text) + "  ";
}

Json BuildDiscordActivityJson(const DiscordActivity& activity) {
  Json out = Json::object();
  if (!activity.details.empty()) out["details"] = ClampDiscordText(activity.details);
  if (!activity.state.empty()) out["state"] = ClampDiscordText(activity.state);

  Json assets = Json::object();
  if (!activity.largeImage.empty()) assets["large_image"] = activity.largeImage;
  if (!activity.largeText.empty()) assets["large_text"] = ClampDiscordText(activity.largeText);
  if (!activity.smallImage.empty()) assets["small_image"] = activity.smallImage;
  if (!activity.smallText.empty()) assets["small_text"] = ClampDiscordText(activity.smallText);
  if (!assets.empty()) out["assets"] = std::move(assets);

  if (activity.start > 0) out["timestamps"] = Json{{"start", activity.start}};

  Json buttons = Json::array();
  for (const DiscordButton& button : activity.buttons) {
    if (buttons.size() == kMaxButtons) break;
    if (!Qualifies(button)) continue;
    buttons.push_back(Json{{"label", std::string(CutUtf8(button.label, kLabelLimit))},
                           {"url", std::string(CutUtf8(button.url, kUrlLimit))}});
  }
  if (!buttons.empty()) out["buttons"] = std::move(buttons);
  return out;
}

std::string DumpDiscordJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string DiscordHandshakePayload(std::string_view applicationId) {
  return DumpDiscordJson(Json{{"client_id", std::string(applicationId)}, {"v", 1}});
}

std::string DiscordSetActivityPayload(const DiscordActivity* activity, uint32_t processId, uint64_t nonce) {
  Json args = Json{{"pid", processId}};
  if (activity != nullptr) args["activity"] = BuildDiscordActivityJson(*activity);
  return DumpDiscordJson(Json{{"args", std::move(args)}, {"cmd", "SET_ACTIVITY"}, {"nonce", std::to_string(nonce)}});
}

bool IsDiscordErrorReply(std::string_view payload) {
  return payload.find(R"("evt":"ERROR")") != std::string_view::npos;
}

}  // namespace qor
