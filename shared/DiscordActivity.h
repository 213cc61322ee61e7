#pragma once
// The presence record handed to the Discord presence client.

#include <cstdint>
#include <string>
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
  int64_t start = 0;                   // Unix seconds; 0 or less: none
};

}  // namespace qor
