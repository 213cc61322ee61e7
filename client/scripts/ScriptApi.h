#pragma once
// Registration of the script API tables in a resource's state.

#include "client/scripts/ClientScripts.h"

namespace qor::client {

// print, events, timer and chat.
void RegisterScriptApi(ClientScripts::Resource& resource);
// The resource's one page.
void RegisterWebApi(ClientScripts::Resource& resource);

// Timer arithmetic that never overflows: NaN and negative counts are 0, and a time past the
// clock's range saturates, so such a timer simply never fires.
int64_t TimerMilliseconds(double ms);
int64_t AddMilliseconds(int64_t nowNs, int64_t ms);

}  // namespace qor::client
