#include "tests/scripts/GameThreadStack.h"

#include <gtest/gtest.h>

#include "client/scripts/ThreadStack.h"

#include <cstdint>
#include <stdexcept>

#if defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#else
#include <alloca.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qor::test {
namespace {

constexpr unsigned char kPaint = 0xA5;

struct ThreadBody {
  const std::function<void()>* body;
  size_t bytes;
  bool returned = false;
};

void Run(void* argument) {
  auto* thread = static_cast<ThreadBody*>(argument);
  const uintptr_t low = client::ThreadStackLowLimit();
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  EXPECT_TRUE(low != 0 && here > low && here - low <= thread->bytes)
      << "the thread has " << (here - low) << " bytes of stack, not the " << thread->bytes << " asked for";
  (*thread->body)();
  thread->returned = true;
}

#if defined(_WIN32)
DWORD WINAPI RunBody(void* argument) {
  Run(argument);
  return 0;
}
#else
void* RunBody(void* argument) {
  Run(argument);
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
  ThreadBody thread{&body, bytes};
  void* argument = &thread;
#if defined(_WIN32)
  HANDLE handle = CreateThread(nullptr, bytes, RunBody, argument, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == nullptr) throw std::runtime_error("CreateThread failed");
  WaitForSingleObject(handle, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(handle, &code);
  CloseHandle(handle);
  // Under Wine a thread that runs out of stack may end alone, its process going on: none of the body's checks
  // would then fail.
  EXPECT_TRUE(thread.returned) << "the thread ended inside its body, with code 0x" << std::hex << code;
#else
  // A stack of our own: the C library would hand a new thread a larger stack that an earlier thread left behind.
  // The page below it faults, as the end of a Windows reserve does.
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* memory = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
  mprotect(memory, page, PROT_NONE);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, static_cast<char*>(memory) + page, bytes);
  pthread_t handle;
  const int failed = pthread_create(&handle, &attributes, RunBody, argument);
  pthread_attr_destroy(&attributes);
  if (failed == 0) pthread_join(handle, nullptr);
  munmap(memory, bytes + page);
  if (failed != 0) throw std::runtime_error("pthread_create failed");
  EXPECT_TRUE(thread.returned) << "the thread ended inside its body";
#endif
}

[[gnu::noinline, gnu::no_sanitize_address]] void RunBelowStackUsed(size_t bytes, const std::function<void()>& body) {
  auto* taken = static_cast<volatile unsigned char*>(alloca(bytes));
  for (size_t i = bytes; i-- > 0;) taken[i] = 0;  // from the top down, as Windows commits stack pages
  body();
  taken[0] = 1;  // kept until the body is done
}

size_t PeakStackUse(size_t within, const std::function<void()>& body) {
  const auto top = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const uintptr_t bottom = Paint(within);
  body();
  return top - LowestUsed(bottom, within);
}

}  // namespace qor::test
