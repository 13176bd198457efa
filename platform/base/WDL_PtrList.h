// Ordered list of element pointers; the list can own its elements (wantDelete).
#pragma once

#include <cstddef>
#include <vector>

// Keeps raw pointers in a vector and decides ownership per call: elements are deleted only where
// the caller passes wantDelete, and destroying the list frees none of them.
template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  int GetSize() const { return int(mItems.size()); }
  T* Get(int i) const { return i >= 0 && i < GetSize() ? mItems[size_t(i)] : nullptr; }
  T** GetList() { return mItems.data(); }
  T* Add(T* item) { mItems.push_back(item); return item; }

  T* Insert(int i, T* item)
  {
    // Positions are clamped: -3 inserts at the front, 99 appends to a shorter list.
    if (i < 0) i = 0;
    if (i > GetSize()) i = GetSize();
    mItems.insert(mItems.begin() + i, item);
    return item;
  }

  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mItems[size_t(i)] == item) return i;
    return -1;
  }

  void Delete(int i, bool wantDelete = false)
  {
    if (i < 0 || i >= GetSize()) return;
    T* item = mItems[size_t(i)];
    // The pointer leaves the list first, so an element's destructor no longer finds it there.
    mItems.erase(mItems.begin() + i);
    if (wantDelete) delete item;
  }

  void Empty(bool wantDelete = false)
  {
    if (wantDelete)
      for (T* item : mItems) delete item;
    mItems.clear();
  }

private:
  std::vector<T*> mItems;
};
