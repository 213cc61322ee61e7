#include <pthread.h>

#include "client/scripts/ThreadStack.h"

namespace qor::client {

uintptr_t ThreadStackLowLimit() {
  // The main thread's answer reads the process's memory map: asked once per thread.
  thread_local const uintptr_t low = [] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return uintptr_t{0};
    void* address = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &address, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<uintptr_t>(address) : uintptr_t{0};
  }();
  return low;
}

}  // namespace qor::client
