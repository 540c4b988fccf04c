/*
 * Counts the calls of each kind of disk operation and tells the caller which of them is to fail,
 * and with what errno value.
 */
#include "platform/disk.h"

#include <cerrno>
#include <iterator>

namespace platform {

namespace {

int ErrnoOf(DiskFault f) {
  switch (f) {
    case DiskFault::kNoSpace:
      return ENOSPC;
    case DiskFault::kDeviceIo:
      return EIO;
    case DiskFault::kAccess:
      return EACCES;
    case DiskFault::kTooBig:
      return EFBIG;
    case DiskFault::kTooManyFiles:
      return EMFILE;
  }
  return EIO;
}

}  // namespace

void Disk::armFaults(const std::vector<DiskFaultRule>& rules) {
  ruleCount_ = 0;
  for (long long& n : calls_) n = 0;
  for (const DiskFaultRule& r : rules)
    if (ruleCount_ < std::size(rules_)) rules_[ruleCount_++] = r;
}

int Disk::fault(DiskOp op) {
  // Counted before the comparison, so nth 1 meets the first call; of two rules for the same call,
  // the one armed first decides.
  const long long n = ++calls_[int(op)];
  for (size_t i = 0; i < ruleCount_; ++i)
    if (rules_[i].op == op && rules_[i].nth == n) return ErrnoOf(rules_[i].fault);
  return 0;
}

}  // namespace platform
