// The rewrite mark (user.orlx.journal) set to arbitrary bytes on a log
// with no journal anywhere: the start's look (FinishJournal, from both
// names of the hard-linked log), a reader and JournalLeft change no file,
// name or mark and never wait (a FIFO with the journal's name lies in the
// other folder, and a regular file with it in a folder of no log). A
// reader that is not refused reads the log whole.
//
// Input: the mark's bytes, in which %A, %B, %S and %J stand for the log's
// folder, the other link's folder, the state folder and the journal's
// name, so that the fuzzer reaches the names that matter.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/disk.h"
#include "platform/journal.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> seen;
  for (const auto& f : fs::recursive_directory_iterator(root)) {
    const fs::file_status st = fs::symlink_status(f.path());
    std::string& what = seen[f.path().string()];
    what = std::to_string(int(st.type())) + ":";
    if (st.type() == fs::file_type::regular) what += Read(f.path());
  }
  return seen;
}

struct Scene {
  fs::path root, a, b, state, log, other;
  std::string journal, logBytes;
  std::map<std::string, std::string> files;

  Scene() {
    char tmpl[] = "/tmp/orlx-fuzz-mark.XXXXXX";
    FUZZ_CHECK(::mkdtemp(tmpl) != nullptr);
    root = fs::canonical(tmpl);
    a = root / "A";
    b = root / "B";
    state = root / "state" / "orlx";
    fs::create_directories(a / "sub");
    fs::create_directories(b);
    fs::create_directories(state);
    fs::permissions(state, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    log = a / "ORLX.LOG";
    other = b / "ORLX.LOG";
    logBytes = std::string(198, 'r');
    std::ofstream(log, std::ios::binary) << logBytes;
    std::ofstream(a / "ORLX.TXT", std::ios::binary) << "export\r\n";
    fs::create_hard_link(log, other);
    struct stat st;
    FUZZ_CHECK(::stat(log.c_str(), &st) == 0);
    journal = "orlx-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".journal";
    std::ofstream(a / "sub" / journal, std::ios::binary) << "not a journal";
    FUZZ_CHECK(::mkfifo((b / journal).c_str(), 0600) == 0);
    FUZZ_CHECK(::mkfifo((a / "fifo").c_str(), 0600) == 0);
    files = Snapshot(root);
  }
  ~Scene() { fs::remove_all(root); }
};

std::string Expanded(const Scene& s, const uint8_t* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '%' && i + 1 < size) {
      const char c = char(data[i + 1]);
      const std::string* by = nullptr;
      std::string text;
      if (c == 'A') text = s.a.string();
      if (c == 'B') text = s.b.string();
      if (c == 'S') text = s.state.string();
      if (c == 'J') by = &s.journal;
      if (by || !text.empty()) {
        out += by ? *by : text;
        ++i;
        continue;
      }
    }
    out += char(data[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene scene;
  const std::string mark = Expanded(scene, data, size);
  // A value the file system takes no more of is no mark to test.
  if (::setxattr(scene.log.c_str(), "user.orlx.journal", mark.data(), mark.size(), 0) != 0)
    return 0;
  platform::Disk disk;
  for (const fs::path& from : {scene.log, scene.other}) {
    platform::JournalOutcome out;
    FUZZ_CHECK(platform::FinishJournal(disk, from.string(), &out) == platform::DosError::kNone);
    FUZZ_CHECK(out.found == platform::JournalFound::kForeignMark ||
               out.found == platform::JournalFound::kUnreachable);
    FUZZ_CHECK(out.strays.empty());
    std::string bytes, notAFile;
    platform::PendingRewrite pending;
    FUZZ_CHECK(platform::ReadSettledFile(disk, from.string(), &bytes, &notAFile, &pending) ==
               platform::DosError::kNone);
    const bool refused = pending.kind == platform::PendingRewrite::Kind::kCutShort;
    FUZZ_CHECK(refused == (out.found == platform::JournalFound::kUnreachable));
    FUZZ_CHECK(refused == platform::JournalLeft(disk, from.string()));
    FUZZ_CHECK(bytes == (refused ? "" : scene.logBytes));
  }
  FUZZ_CHECK(Snapshot(scene.root) == scene.files);
  char back[8192];
  const ssize_t n = ::getxattr(scene.log.c_str(), "user.orlx.journal", back, sizeof back);
  FUZZ_CHECK(n >= 0 && std::string(back, size_t(n)) == mark);
  return 0;
}
