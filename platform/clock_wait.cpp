#include "platform/clock_wait.h"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <ctime>

namespace platform {

namespace {

void EndWithSignal(int sig) {
  _exit(128 + sig);
}

// Takes sig for EndWithSignal unless it was ignored; the old action into old.
void TakeSignal(int sig, struct sigaction* old) {
  sigaction(sig, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction a {};
  a.sa_handler = EndWithSignal;
  sigemptyset(&a.sa_mask);
  sigaction(sig, &a, nullptr);
}

// Drops the pages of each read-only part of the program's own file (the
// first object dl_iterate_phdr names) from the process; a writable part
// holds data and is left alone.
int DropReadOnlyPages(dl_phdr_info* info, size_t, void*) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& h = info->dlpi_phdr[i];
    if (h.p_type != PT_LOAD || (h.p_flags & PF_W)) continue;
    const uintptr_t start = (info->dlpi_addr + h.p_vaddr) & ~(page - 1);
    const uintptr_t end = (info->dlpi_addr + h.p_vaddr + h.p_memsz) & ~(page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
  return 1;  // the program only, not the libraries after it
}

}  // namespace

int64_t SystemUtcSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec);
}

void SleepUntilUtc(int64_t unixSeconds) {
  const timespec at{time_t(unixSeconds), 0};
  // EINTR (a signal that leaves the process running) returns to the caller.
  clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr);
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  dl_iterate_phdr(DropReadOnlyPages, nullptr);
}

bool OutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

EndOnInterrupt::EndOnInterrupt() {
  TakeSignal(SIGINT, &oldInt_);
  TakeSignal(SIGTERM, &oldTerm_);
}

EndOnInterrupt::~EndOnInterrupt() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

}  // namespace platform
