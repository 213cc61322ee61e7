#include "tests/scripts/GameThreadStack.h"

#include <cstdint>
#include <stdexcept>

#if defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#else
#include <alloca.h>
#include <pthread.h>
#endif

namespace qor::test {
namespace {

constexpr unsigned char kPaint = 0xA5;

#if defined(_WIN32)
DWORD WINAPI RunBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return 0;
}
#else
void* RunBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}
#endif

// Unchecked by the address sanitizer: the bytes below the caller belong to no object.
[[gnu::noinline, gnu::no_sanitize_address]] uintptr_t Paint(size_t bytes) {
  auto* area = static_cast<volatile unsigned char*>(alloca(bytes));
  for (size_t i = bytes; i-- > 0;) area[i] = kPaint;  // from the top down, as Windows commits stack pages
  return reinterpret_cast<uintptr_t>(area);
}

[[gnu::noinline, gnu::no_sanitize_address]] uintptr_t LowestUsed(uintptr_t bottom, size_t bytes) {
  const auto* area = reinterpret_cast<const volatile unsigned char*>(bottom);
  size_t i = 0;
  while (i < bytes && area[i] == kPaint) ++i;
  return bottom + i;
}

}  // namespace

void RunOnThreadWithStack(size_t bytes, const std::function<void()>& body) {
  void* argument = const_cast<std::function<void()>*>(&body);
#if defined(_WIN32)
  HANDLE thread = CreateThread(nullptr, bytes, RunBody, argument, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) throw std::runtime_error("CreateThread failed");
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  const int failed = pthread_create(&thread, &attributes, RunBody, argument);
  pthread_attr_destroy(&attributes);
  if (failed != 0) throw std::runtime_error("pthread_create failed");
  pthread_join(thread, nullptr);
#endif
}

size_t PeakStackUse(size_t within, const std::function<void()>& body) {
  const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const uintptr_t bottom = Paint(within);
  body();
  return top - LowestUsed(bottom, within);
}

}  // namespace qor::test
