// A failing disk, for tests: the n-th open, read, write, flush, rename or
// delete of a file from the moment the rules are armed fails with the error
// a full or failing disk gives. The file services of dos_file look here
// before each of those operations; unless a test arms rules, nothing fails.
// There is one per process, as there is one disk per machine.
//
// A failing write first writes half of its bytes, as a disk that fills up
// part-way through a write does; the other operations fail before they do
// anything.
#pragma once

#include <vector>

namespace platform {

enum class DiskOp { kOpen, kRead, kWrite, kFlush, kRename, kDelete };
constexpr int kDiskOps = 6;

// The errors: ENOSPC, EIO, EACCES, EFBIG and EMFILE.
enum class DiskFault { kNoSpace, kDeviceIo, kAccess, kTooBig, kTooManyFiles };

struct DiskFaultRule {
  DiskOp op;
  int nth;  // 1 for the first call of op after arming
  DiskFault fault;
};

// Replaces the rules (at most 8) and starts every count again at zero.
void ArmDiskFaults(const std::vector<DiskFaultRule>& rules);
inline void DisarmDiskFaults() {
  ArmDiskFaults({});
}
// Calls of op since the rules were last armed.
long long DiskCalls(DiskOp op);

}  // namespace platform
