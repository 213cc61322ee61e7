#include "client/game/InputCaptureFlag.h"

#include <atomic>

namespace qor::client {
namespace {
std::atomic<bool> g_captured{false};
}

bool IsInputCaptured() { return g_captured.load(); }

bool ExchangeInputCaptured(bool on) { return g_captured.exchange(on); }

}  // namespace qor::client
