#pragma once
// The player's activity in the Discord desktop client, over its local IPC pipe.
// Callers hand over the wanted presence and never wait for the pipe; one worker talks to Discord.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor {

struct DiscordButton {
  std::string label;
  std::string url;
};

struct DiscordActivity {
  std::string applicationId;  // empty: the default application id
  std::string details;
  std::string state;
  std::string largeImage;
  std::string largeText;
  std::string smallImage;
  std::string smallText;
  std::vector<DiscordButton> buttons;  // at most 2 are sent
  int64_t start = 0;  // Unix seconds; 0 or less: none
};

class DiscordPresence {
 public:
  DiscordPresence();
  ~DiscordPresence();
  DiscordPresence(const DiscordPresence&) = delete;
  DiscordPresence& operator=(const DiscordPresence&) = delete;

  // Only the latest presence counts; both return at once.
  void SetActivity(const DiscordActivity& activity);
  void ClearActivity();
  void Stop();

 private:
  void Run();

  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool dirty_ = false;
  bool enabled_ = false;
  DiscordActivity activity_;
  std::thread worker_;
};

}  // namespace qor
