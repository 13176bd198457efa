// Recursive mutex: the same thread may enter it again (the plug-in's entry points nest).
#pragma once

#include <pthread.h>

// Wraps a pthread mutex and pairs it with a scope guard that enters on construction and leaves on
// destruction, so an early return still unlocks. Each Enter needs its own Leave on the same thread
// before another thread can get in.
class WDL_Mutex
{
public:
  WDL_Mutex()
  {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  ~WDL_Mutex() { pthread_mutex_destroy(&mMutex); }
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  void Enter() { pthread_mutex_lock(&mMutex); }
  void Leave() { pthread_mutex_unlock(&mMutex); }

  // std::lock_guard compatibility.
  void lock() { Enter(); }
  void unlock() { Leave(); }

private:
  pthread_mutex_t mMutex;
};

class WDL_MutexLock
{
public:
  // A null mutex makes the guard do nothing.
  explicit WDL_MutexLock(WDL_Mutex* m) : mMutex(m) { if (mMutex) mMutex->Enter(); }
  ~WDL_MutexLock() { if (mMutex) mMutex->Leave(); }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};
