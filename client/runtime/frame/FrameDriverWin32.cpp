// The process's frame driver, run as the frame callback of the Present hooks.

#include "client/game/crash/CrashHandler.h"
#include "client/runtime/ClientOwners.h"
#include "client/runtime/ClientStartup.h"
#include "client/runtime/frame/FrameDriver.h"
#include "shared/ModuleDirectory.h"

namespace qor::client {

void OnFrame() {
  [[maybe_unused]] static const bool renderStackReserved = ReserveCrashReportStack();
  // Settings are read once by the init thread before any hook exists, so the first frame sees them whole.
  static FrameDriver driver(Owners().game.get(), CurrentClientSettings(),
                            GetModuleDirectory(ClientModule()) + L"\\cache\\resources", Owners());
  driver.RunFrame();
}

}  // namespace qor::client
