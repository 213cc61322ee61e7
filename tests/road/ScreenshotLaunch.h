#pragma once
// The stand-in game started by the launcher with the client, joining a test server and saving its frames.

#include <cstdint>

#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"

namespace qor::test {

// Points the folder's settings at the test server on `port` and starts the game for 60 s with the frames of `plan`.
launcher::LaunchResult LaunchForScreenshots(const LauncherFolder& f, uint16_t port, const ScreenshotPlan& plan);

}  // namespace qor::test
