// The stand-in Discord as a program of its own, for runs where the presence comes from another process:
//   qor_fake_discord [--prefix P] [--slot N] [--mode accept|refuse|close|stall|drop|error] [--record FILE]
//                    [--seconds S]
// Each frame received goes to the record file as one line: connection, opcode, payload. Without --seconds
// it serves until it is ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "tests/peers/fake_discord/FakeDiscord.h"

int main(int argc, char** argv) {
  using qor::test::FakeDiscordMode;
#ifdef _WIN32
  std::string prefix = R"(\\.\pipe\discord-ipc-)";
#else
  std::string prefix = "/tmp/discord-ipc-";
#endif
  int slot = 0;
  FakeDiscordMode mode = FakeDiscordMode::Accept;
  std::string record;
  long seconds = 0;
  const std::map<std::string, FakeDiscordMode> modes = {
      {"accept", FakeDiscordMode::Accept}, {"refuse", FakeDiscordMode::Refuse}, {"close", FakeDiscordMode::Close},
      {"stall", FakeDiscordMode::Stall},   {"drop", FakeDiscordMode::Drop},     {"error", FakeDiscordMode::Error}};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--prefix") {
      prefix = value;
    } else if (key == "--slot") {
      slot = std::atoi(value.c_str());
    } else if (key == "--mode" && modes.count(value) != 0) {
      mode = modes.at(value);
    } else if (key == "--record") {
      record = value;
    } else if (key == "--seconds") {
      seconds = std::atol(value.c_str());
    } else {
      std::fprintf(stderr, "qor_fake_discord: unknown option %s %s\n", key.c_str(), value.c_str());
      return 2;
    }
  }

  qor::test::FakeDiscord discord(prefix, slot, mode);
  if (!discord.Listening()) {
    std::fprintf(stderr, "qor_fake_discord: cannot listen on %s%d\n", prefix.c_str(), slot);
    return 1;
  }
  std::FILE* out = record.empty() ? nullptr : std::fopen(record.c_str(), "wb");
  std::printf("qor_fake_discord: listening on %s%d\n", prefix.c_str(), slot);
  std::fflush(stdout);

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  size_t written = 0;
  while (seconds <= 0 || std::chrono::steady_clock::now() < end) {
    discord.WaitForFrames(written + 1, std::chrono::milliseconds(200));
    const auto frames = discord.Frames();
    for (; written < frames.size(); ++written) {
      const auto& frame = frames[written];
      if (out != nullptr) {
        std::fprintf(out, "%d %u %s\n", frame.connection, frame.opcode, frame.payload.c_str());
        std::fflush(out);
      }
    }
  }
  if (out != nullptr) std::fclose(out);
  return 0;
}
