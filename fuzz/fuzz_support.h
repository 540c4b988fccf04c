// What the fuzz targets share: the check that makes a broken expectation a
// finding, and a scratch folder for the targets that work on files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A broken expectation is a finding: say which, then crash for the fuzzer.
#define FUZZ_CHECK(ok) \
  ((ok) ? void(0)      \
        : (std::fprintf(stderr, "check failed: %s (line %d)\n", #ok, __LINE__), std::abort()))

// A folder of its own for the run, removed at its end; in memory where the
// machine has it, as every close of a file there may sync it.
struct ScratchDir {
  ScratchDir() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "orlx-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(tmpl.data()) != nullptr);
    path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path;
};
