#include <windows.h>

#include "launcher/PackLock.h"

namespace qor::launcher {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK Srw(void*& state) { return reinterpret_cast<PSRWLOCK>(&state); }
PCONDITION_VARIABLE Condition(void*& state) { return reinterpret_cast<PCONDITION_VARIABLE>(&state); }

}  // namespace

void PackMutex::lock() { AcquireSRWLockExclusive(Srw(lock_)); }

void PackMutex::unlock() { ReleaseSRWLockExclusive(Srw(lock_)); }

void PackCondition::notify_one() { WakeConditionVariable(Condition(condition_)); }

void PackCondition::notify_all() { WakeAllConditionVariable(Condition(condition_)); }

void PackCondition::WaitOnce(PackMutex& mutex, unsigned long milliseconds) {
  // A wake-up that comes without a notify, or the time running out, is the caller's to look into.
  SleepConditionVariableSRW(Condition(condition_), Srw(mutex.lock_), milliseconds, 0);
}

}  // namespace qor::launcher
