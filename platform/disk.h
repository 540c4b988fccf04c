// The disk the file services of platform/ (random_file, replacement_file,
// whole_file, limited_read, journal) work on. The program's disk does
// what the system does; a test arms fault rules on its own disk so that the
// n-th open, read, write, flush, rename or delete from that moment fails
// with the error a full or failing disk gives. Every file service takes the
// disk it works on, so a reader sees which one an operation uses.
//
// A failing write first writes half of its bytes, as a disk that fills up
// part-way through a write does; the other operations fail before they do
// anything.
#pragma once

#include <cstddef>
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

class Disk {
 public:
  // A disk with no rules: nothing fails that the system does not fail.
  Disk() = default;
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  // Replaces the rules (at most 8; more are ignored) and starts every count
  // again at zero.
  void armFaults(const std::vector<DiskFaultRule>& rules);
  // No rules from now on, every count at zero again.
  void disarmFaults() { armFaults({}); }
  // Calls of op since the rules were last armed (or the disk was made).
  long long calls(DiskOp op) const { return calls_[int(op)]; }

  // For the file services, before each operation of kind op: counts the
  // call and returns the errno value a rule fails it with, or 0 when the
  // operation is to go to the system.
  int fault(DiskOp op);

  // Makes this a disk whose file system keeps no extended attributes, as
  // some do: a rewrite in place then sets no pending mark on its file, and a
  // journal is found by its name alone (platform/journal.h). For tests on
  // file systems that keep them.
  void keepNoAttributes() { attributes_ = false; }
  // False after keepNoAttributes.
  bool keepsAttributes() const { return attributes_; }

 private:
  DiskFaultRule rules_[8];
  size_t ruleCount_ = 0;
  long long calls_[kDiskOps] = {};  // never wraps, however long the run
  bool attributes_ = true;
};

}  // namespace platform
