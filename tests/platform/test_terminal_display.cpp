#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal_display.h"
#include "platform/terminfo_lookup.h"

namespace platform {
namespace {

TEST(ScreenPlacement, CentredShortenedOrTooSmall) {
  struct Case {
    int termCols, termRows, screenRows;
    int top, left, firstShown;
    bool tooSmall;
  } kCases[] = {
      {80, 25, 25, 0, 0, 0, false},    // exact
      {100, 31, 25, 3, 10, 0, false},  // larger: centred
      {101, 30, 25, 2, 10, 0, false},  // an odd margin: the extra cell right and below
      {200, 60, 25, 17, 60, 0, false}, {79, 25, 25, 0, 0, 0, true},  // narrower
      {80, 24, 25, 0, 0, 0, true},                                   // shorter
      {120, 10, 25, 0, 0, 0, true},    {0, 0, 25, 0, 0, 0, true},    // no size known
      {80, 25, 50, 0, 0, 25, false},  // Track Mode's 50 rows: the bottom 25 shown
      {90, 40, 50, 0, 5, 10, false},   {80, 50, 50, 0, 0, 0, false},
      {100, 54, 50, 2, 10, 0, false},  {80, 24, 50, 0, 0, 0, true},
  };
  for (const Case& c : kCases) {
    const ScreenPlacement p = PlaceScreen(c.termRows, c.termCols, c.screenRows);
    SCOPED_TRACE(testing::Message()
                 << c.screenRows << " rows on " << c.termCols << " x " << c.termRows);
    EXPECT_EQ(p.termRows, c.termRows);
    EXPECT_EQ(p.termCols, c.termCols);
    EXPECT_EQ(p.rows, c.screenRows);
    EXPECT_EQ(p.tooSmall, c.tooSmall);
    if (c.tooSmall) continue;  // nothing of the screen is shown: where is no matter
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.firstShown, c.firstShown);
  }
}

// NO_COLOR asks for no colours when set to anything but the empty text.
TEST(NoColour, AskedByAnyTextButTheEmptyOne) {
  const char* was = std::getenv("NO_COLOR");
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  struct Case {
    const char* value;  // nullptr: not set
    bool asked;
  } kCases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"no", true}};
  for (const Case& c : kCases) {
    if (c.value)
      setenv("NO_COLOR", c.value, 1);
    else
      unsetenv("NO_COLOR");
    EXPECT_EQ(NoColourAsked(), c.asked) << (c.value ? c.value : "(not set)");
  }
  if (saved)
    setenv("NO_COLOR", saved->c_str(), 1);
  else
    unsetenv("NO_COLOR");
}

// A terminal of 80 x 25 with automatic margins, as far as a display's
// frames need one: cursor moves, clears, inserted characters, and each
// character written at the cursor; attributes, modes and the character
// set's shifts are passed over. With xenl a character written in the last
// column waits there for the next one before the line wraps; without it
// the line wraps at once, and a wrap from the last row scrolls.
class SmallTerminal {
 public:
  explicit SmallTerminal(bool xenl) : xenl_(xenl), grid_(25, std::string(80, ' ')) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const unsigned char b = uint8_t(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        x_ = 0, pending_ = false;
      } else if (b == '\n') {
        newLine();
      } else if (b >= 0x20 && (b < 0x80 || b >= 0xC0)) {  // a character's first byte
        print(char(b));
      }
    }
  }
  const std::vector<std::string>& grid() const { return grid_; }
  bool scrolled() const { return scrolled_; }
  int printed() const { return printed_; }

 private:
  size_t escape(const std::string& s, size_t i) {
    if (i >= s.size()) return i;
    if (s[i] == '(' || s[i] == ')') return i + 1;  // a character set chosen
    if (s[i] != '[') return i;
    std::vector<int> args(1, 0);
    for (++i; i < s.size(); ++i) {
      const char c = s[i];
      if (c >= '0' && c <= '9') {
        args.back() = args.back() * 10 + (c - '0');
      } else if (c == ';') {
        args.push_back(0);
      } else if (c == '?' || c == '>' || c == '=') {
      } else {
        command(c, args);
        return i;
      }
    }
    return i;
  }
  void command(char c, const std::vector<int>& a) {
    const int n = std::max(1, a[0]);
    if (c == 'H') {
      y_ = std::max(1, a[0]) - 1;
      x_ = a.size() > 1 ? std::max(1, a[1]) - 1 : 0;
      pending_ = false;
    } else if (c == 'J' && a[0] == 0) {
      for (int y = y_; y < 25; ++y)
        grid_[size_t(y)].replace(y == y_ ? size_t(x_) : 0, std::string::npos,
                                 80 - (y == y_ ? size_t(x_) : 0), ' ');
    } else if (c == 'J' && a[0] == 2) {
      for (std::string& row : grid_) row.assign(80, ' ');
    } else if (c == '@') {
      std::string& row = grid_[size_t(y_)];
      row.insert(size_t(x_), size_t(n), ' ');
      row.resize(80);
    }
  }
  void newLine() {
    pending_ = false;
    if (y_ < 24) {
      ++y_;
      return;
    }
    scrolled_ = true;
    grid_.erase(grid_.begin());
    grid_.emplace_back(80, ' ');
  }
  void print(char c) {
    if (pending_) {
      x_ = 0;
      newLine();
    }
    grid_[size_t(y_)][size_t(x_)] = c;
    ++printed_;
    if (x_ < 79) {
      ++x_;
    } else if (xenl_) {
      pending_ = true;
    } else {
      x_ = 0;
      newLine();
    }
  }

  bool xenl_;
  std::vector<std::string> grid_;
  int y_ = 0, x_ = 0;
  bool pending_ = false, scrolled_ = false;
  int printed_ = 0;
};

// Standard output into a file while it lives; what was written comes back
// from take().
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    file_ = std::tmpfile();
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~CapturedOutput() {
    dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    std::fclose(file_);
  }
  std::string take() {
    std::string bytes;
    const long end = lseek(fileno(file_), 0, SEEK_CUR);
    bytes.resize(size_t(end - taken_));
    if (pread(fileno(file_), bytes.data(), bytes.size(), taken_) != ssize_t(bytes.size()))
      bytes.clear();
    taken_ = end;
    return bytes;
  }

 private:
  int saved_ = -1;
  FILE* file_ = nullptr;
  long taken_ = 0;
};

// The named environment variables as they were, once it goes.
class EnvironmentKept {
 public:
  explicit EnvironmentKept(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* v = std::getenv(name);
      kept_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  ~EnvironmentKept() {
    for (const auto& [name, value] : kept_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// Every cell of a terminal exactly the screen's size goes on it, the bottom
// right one too, and nothing scrolls: on a terminal that holds the wrap
// back (xterm) and on one that wraps at once but can insert (ansi). A
// later frame sends only what changed.
TEST(TerminalDisplay, EveryCellInPlaceAndOnlyChangesSent) {
  const EnvironmentKept kept({"TERM", "LINES", "COLUMNS"});
  // A standard output that is no terminal has the size these give.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  struct Case {
    const char* term;
    bool holdsWrap;  // xenl
  } kCases[] = {{"xterm", true}, {"ansi", false}};
  for (const auto& [term, holdsWrap] : kCases) {
    SCOPED_TRACE(term);
    if (!TerminfoHasString(term, "cup")) {
      ADD_FAILURE() << "terminfo has no entry for " << term;
      continue;
    }
    setenv("TERM", term, 1);
    const Charset charset;
    TextScreen screen;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) screen.set(r, c, Cell{uint8_t('A' + (r * 80 + c) % 26), 0x07});
    SmallTerminal terminal(holdsWrap);
    {
      CapturedOutput out;
      TerminalDisplay display;
      ASSERT_EQ(display.open(&charset), TerminalDisplay::Opened::kOk);
      display.afterResize();
      display.present(screen);
      terminal.feed(out.take());
      for (int r = 0; r < 25; ++r) {
        std::string row;
        for (int c = 0; c < 80; ++c) row += char(screen.at(r, c).ch);
        EXPECT_EQ(terminal.grid()[size_t(r)], row) << "row " << r;
      }
      EXPECT_FALSE(terminal.scrolled());
      // One cell in the middle, then the bottom right one.
      const int before = terminal.printed();
      screen.set(10, 40, Cell{'#', 0x07});
      display.present(screen);
      terminal.feed(out.take());
      EXPECT_EQ(terminal.printed() - before, 1);
      EXPECT_EQ(terminal.grid()[10][40], '#');
      screen.set(24, 79, Cell{'*', 0x07});
      display.present(screen);
      terminal.feed(out.take());
      EXPECT_EQ(terminal.grid()[24].substr(78), std::string(1, char(screen.at(24, 78).ch)) + "*");
      EXPECT_FALSE(terminal.scrolled());
      display.close();
    }
  }
}

}  // namespace
}  // namespace platform
