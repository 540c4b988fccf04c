#include "log/array_sort.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "log/array_key.h"
#include "log/array_window.h"

namespace logbook {

namespace {

// From this many elements on, the comb sort does the whole job.
constexpr int64_t kCombOnlyFrom = 262144;
// The work stack holds max(n, kStackBase) div 4 entries.
constexpr int64_t kStackBase = 2080;
constexpr int kUnmapped = INT_MIN;  // a comparison that could not be made

template <typename Compare>
class Sorter {
 public:
  Sorter(ArrayManager& arrays, const ArrayRequest& r, Compare compare, bool descending)
      : window_(arrays, *r.slot),
        compare_(compare),
        size_(r.slot->elementSize),
        first_(r.first),
        last_(r.last),
        descending_(descending) {}

  int16_t quicksort(std::vector<uint32_t>& stack, size_t capacity, bool* stackFull);
  int16_t combSort();

 private:
  // Negative when a belongs before b, positive after, 0 for equal keys;
  // kUnmapped when a page cannot be mapped.
  int cmp(int64_t a, int64_t b) {
    if (a == b) return 0;
    uint8_t *pa, *pb;
    if (!window_.pair(uint32_t(a), uint32_t(b), &pa, &pb)) return kUnmapped;
    const int c = compare_(pa, pb);
    return descending_ ? -c : c;
  }
  bool exchange(int64_t a, int64_t b) {
    if (a == b) return true;
    uint8_t *pa, *pb;
    if (!window_.pair(uint32_t(a), uint32_t(b), &pa, &pb)) return false;
    std::swap_ranges(pa, pa + size_, pb);
    return true;
  }

  ElementWindow window_;
  const Compare compare_;
  const size_t size_;
  const int64_t first_, last_;
  const bool descending_;
};

// The quicksort keeps the left bound L of the current partition; the top of
// the stack is its right bound R (one past its end). Each partition puts its
// pivot in place and pushes the pivot's index, so that the left part is done
// first; popping a bound moves on to the right part after it.
template <typename Compare>
int16_t Sorter<Compare>::quicksort(std::vector<uint32_t>& stack, size_t capacity, bool* stackFull) {
  stack.push_back(uint32_t(last_ + 1));
  int64_t left = first_;
  for (;;) {
    const int64_t right = stack.back();
    if (right - left > 2) {
      int64_t i = left - 1, j = right;
      const int64_t p = (left - 1 + right) / 2;  // the pivot stays there while the scan runs
      // i moves up over keys <= the pivot's, j down over keys >= it; the
      // two elements that stop them are exchanged, until they meet.
      for (;;) {
        while (++i != j) {
          const int c = cmp(i, p);
          if (c == kUnmapped) return kPageUnmapped;
          if (c > 0) break;
        }
        if (i == j) break;
        while (--j != i) {
          const int c = cmp(j, p);
          if (c == kUnmapped) return kPageUnmapped;
          if (c < 0) break;
        }
        if (i == j) break;
        if (!exchange(i, j)) return kPageUnmapped;
      }
      if (p < i) --i;
      if (!exchange(p, i)) return kPageUnmapped;
      if (stack.size() == capacity) {
        *stackFull = true;
        return kArrayOk;
      }
      stack.push_back(uint32_t(i));
      continue;
    }
    if (right - left == 2) {
      const int c = cmp(left, left + 1);
      if (c == kUnmapped) return kPageUnmapped;
      if (c > 0 && !exchange(left, left + 1)) return kPageUnmapped;
    }
    left = int64_t(stack.back()) + 1;
    stack.pop_back();
    if (stack.empty()) return kArrayOk;
  }
}

// Comb sort over first..last: passes with a gap shrinking by 16/21 (never 9
// or 10) until a pass with gap 1 exchanges nothing.
template <typename Compare>
int16_t Sorter<Compare>::combSort() {
  int64_t gap = last_ - first_ + 1;
  bool exchanged;
  do {
    gap = gap * 16 / 21;
    if (gap == 0) gap = 1;
    if (gap == 9 || gap == 10) gap = 11;
    exchanged = false;
    for (int64_t i = first_; i + gap <= last_; ++i) {
      const int c = cmp(i, i + gap);
      if (c == kUnmapped) return kPageUnmapped;
      if (c > 0) {
        if (!exchange(i, i + gap)) return kPageUnmapped;
        exchanged = true;
      }
    }
  } while (exchanged || gap > 1);
  return kArrayOk;
}

// Quicksort with a work stack of max(n, 2080) div 4 entries; the comb sort
// alone from 262144 elements on or when there is no stack, and after the
// quicksort when the stack ran full.
template <typename Compare>
int16_t SortRange(Sorter<Compare>& sorter, int64_t n) {
  const size_t capacity = size_t(std::max(n, kStackBase) / 4);
  std::vector<uint32_t> stack;
  bool combOnly = n >= kCombOnlyFrom;
  if (!combOnly) {
    try {
      stack.reserve(capacity);
    } catch (const std::bad_alloc&) {
      combOnly = true;
    }
  }
  if (combOnly) return sorter.combSort();
  bool stackFull = false;
  const int16_t status = sorter.quicksort(stack, capacity, &stackFull);
  if (status != kArrayOk || !stackFull) return status;
  return sorter.combSort();
}

}  // namespace

int16_t SortStore(ArrayManager& arrays, const ui::UiBlock& b) {
  ArrayRequest r;
  if (int16_t status = ReadArrayRequest(arrays, b, &r); status != kArrayOk) return status;
  if (r.last == r.first) return kArrayOk;
  return WithKeyCompare(r.key, [&](auto compare) {
    Sorter<decltype(compare)> sorter(arrays, r, compare, b.auxD != 0);
    return SortRange(sorter, r.last - r.first);
  });
}

}  // namespace logbook
