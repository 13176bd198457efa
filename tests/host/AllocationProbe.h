// What the test host calls around every process callback, on the calling thread, so that a
// test can count the allocations made in between (AllocationCounter is the one in use).
#pragma once

namespace testhost
{

class AllocationProbe
{
public:
  virtual ~AllocationProbe() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

} // namespace testhost
