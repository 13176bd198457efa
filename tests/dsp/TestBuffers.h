// Small helpers shared by the utility tests: buffers from lists and back.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

#include <vector>

namespace testbuf
{
template <class T>
WDL_TypedBuf<T> Buf(const std::vector<T>& v)
{
  WDL_TypedBuf<T> b;
  b.Set(v.data(), int(v.size()));
  return b;
}

inline WDL_TypedBuf<double> Buf(const std::vector<double>& v) { return Buf<double>(v); }

template <class T>
std::vector<T> Vec(const WDL_TypedBuf<T>& b)
{
  return std::vector<T>(b.Get(), b.Get() + b.GetSize());
}
} // namespace testbuf

// Compares two double lists element by element within tol.
#define EXPECT_NEAR_LIST(expected, actual, tol)                                         \
  do                                                                                    \
  {                                                                                     \
    const std::vector<double> e_ = (expected);                                          \
    const std::vector<double> a_ = (actual);                                            \
    ASSERT_EQ(e_.size(), a_.size());                                                    \
    for (size_t i_ = 0; i_ < e_.size(); ++i_) EXPECT_NEAR(e_[i_], a_[i_], tol) << "at " << i_; \
  } while (0)
