#include "ops/reception_screen.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "browse/list_browser.h"
#include "entry/reception_form.h"
#include "log/log_file.h"
#include "log/log_io.h"
#include "ops/frequencies.h"
#include "ops/reception_list.h"
#include "ops/tuning.h"
#include "platform/keyboard.h"
#include "platform/text_parts.h"
#include "screen/main_screen.h"
#include "screen/rig_status.h"
#include "screen/utc_clock.h"
#include "ui/input_poll.h"
#include "ui/pick_box.h"
#include "ui/screen_output.h"

namespace ops {

namespace {

constexpr int16_t kHelpColour = screen::colour::kYellowOnBlack;
constexpr const char* kHelpLine =
    "Up/Down=One Line - Page Up/Down=One Page - Enter=Edit - Del=Delete - ESC";

// "" when the write went through; the refusal's words when it was refused.
// A failure of the system ends the program with its words, as a failed
// write of the log does.
std::string WriteOutcome(const logbook::ReceptionWrite& w, const std::string& path) {
  if (w.ok()) return "";
  if (!w.problem.empty()) return w.problem;
  logbook::FileFailure(w.error, w.doing, path);
}

// The receptions as the list shows them, or the words of why there are none.
struct ListedReceptions {
  logbook::ReceptionRead read;
  logbook::ReceptionFile file;
  std::vector<const logbook::StoredReception*> order;
  std::string note;  // said on the help row
};

void ReadForList(screen::Program& p, ListedReceptions& l) {
  const std::string& path = p.log.receptionPath;
  l.read = logbook::ReadReceptions(p.machine.disk, path);
  l.file = {};
  l.order.clear();
  l.note.clear();
  if (l.read.error != platform::DosError::kNone) logbook::FileFailure(l.read.error, "read", path);
  if (l.read.pending.kind != platform::PendingRewrite::Kind::kNone) {
    l.note = std::string(logbook::kReceptionFileName) + " is being rewritten; R again shows it";
    return;
  }
  if (!l.read.notOurs.empty()) {
    l.note = std::string(logbook::kReceptionFileName) + " is no reception file";
    return;
  }
  l.file = logbook::ParseReceptionFile(l.read.bytes);
  l.order = NewestFirst(l.file);
  if (const size_t damaged = l.file.damaged(); damaged > 0)
    l.note =
        std::to_string(damaged) +
        (damaged == 1 ? " damaged record kept as it is" : " damaged records kept as they are") +
        " (orlx --heard says which)";
}

// The help row: text cut or padded to the 80 columns.
void ShowHelpRow(screen::Program& p, int16_t row, std::string_view text) {
  ui::UiBlock& b = p.ui;
  b.top = row;
  b.left = 1;
  b.textColor = kHelpColour;
  std::string line(text.substr(0, 80));
  line.resize(80, ' ');
  ui::PrintAt(p.tk, line, b);
}

// Asks on the help row; true only for Y.
bool AskToDelete(screen::Program& p, int16_t row) {
  ShowHelpRow(p, row, std::string(" ") + kDeleteReceptionPrompt);
  const platform::KeyEvent k = p.machine.readKey();
  return k.ch == 'Y' || k.ch == 'y';
}

// Shows the words on the help row until the next key, which is left queued.
void SayUntilNextKey(screen::Program& p, int16_t row, const std::string& words) {
  p.machine.beep();
  ShowHelpRow(p, row, " " + words);
  while (!p.machine.peekKey(nullptr)) {
  }  // each look sleeps until input comes
}

std::string Rewrite(screen::Program& p, const logbook::StoredReception& s,
                    std::optional<logbook::Reception> becomes) {
  const logbook::ReceptionChange change{s.number, s.bytes, std::move(becomes)};
  return WriteOutcome(
      logbook::RewriteReceptions(p.machine.disk, p.log.receptionPath,
                                 std::span<const logbook::ReceptionChange>(&change, 1)),
      p.log.receptionPath);
}

void RunReceptionList(screen::Program& p) {
  ui::UiBlock& b = p.ui;
  const int16_t rows = int16_t(p.machine.screen.rows());
  const int16_t helpRow = rows;
  const std::vector<std::string> exitKeys = {"\r", "\x1b", ui::ExtendedKey(platform::scan::kDel)};
  ListedReceptions l;
  int16_t choice = 1;
  for (;;) {
    ReadForList(p, l);
    std::vector<std::string> lines;
    for (const logbook::StoredReception* s : l.order)
      lines.push_back(ReceptionScreenLine(*s->reception));
    ShowHelpRow(p, helpRow, l.note.empty() ? kHelpLine : " " + l.note);
    browse::SetListLook(b, int16_t(rows - 24), int16_t(rows - 1));
    b.choice = std::clamp<int16_t>(choice, 1, int16_t(std::max<size_t>(lines.size(), 1)));
    b.auxLongA = ui::kNoListMark;  // a fresh layout: the list may have changed
    ui::PickBox(p.tk, b, lines, nullptr, exitKeys);
    choice = b.choice;
    if (b.keyChar == platform::kEscChar) return;
    if (lines.empty() || choice < 1) continue;
    const logbook::StoredReception& s = *l.order[size_t(choice - 1)];
    if (b.keyChar == platform::kEnterChar) {
      logbook::Reception r = *s.reception;
      entry::EditReception(p, r, "Edit the reception",
                           [&](const logbook::Reception& made) { return Rewrite(p, s, made); });
    } else if (b.keyScan == platform::scan::kDel && AskToDelete(p, helpRow)) {
      if (const std::string refused = Rewrite(p, s, std::nullopt); !refused.empty())
        SayUntilNextKey(p, helpRow, refused);
    }
  }
}

}  // namespace

std::vector<const logbook::StoredReception*> NewestFirst(const logbook::ReceptionFile& file) {
  std::vector<const logbook::StoredReception*> order;
  for (const logbook::StoredReception& s : file.records)
    if (s.reception) order.push_back(&s);
  auto key = [](const logbook::StoredReception* s) {
    const logbook::Reception& r = *s->reception;
    return std::tie(r.date, r.hour, r.minute, r.second, s->number);
  };
  std::sort(order.begin(), order.end(), [&](auto* a, auto* c) { return key(a) > key(c); });
  return order;
}

logbook::Reception NewReception(screen::Program& p, int32_t record, int row) {
  logbook::Reception r;
  logbook::SetHeardAt(r, screen::UtcNow(p.machine, p.clock));
  if (record > 0) {
    logbook::LogRecord e{};
    logbook::ReadEntry(p.log, record, e);
    r.station = std::string(platform::TrimBlanks(logbook::FieldText(e.station), " "));
    const std::vector<Frequency> all =
        FrequenciesOf(std::string_view(e.frequencies, sizeof e.frequencies));
    if (!all.empty()) r.khz = all[0].text;
  }
  if (p.rig.port) {
    screen::StatusRow status(p, row);
    status.show(" Reading the receiver...");
    p.machine.present();
    const platform::RigReading reading = p.rig.port->readFrequency();
    status.restore();
    if (reading.read) {
      r.khz = screen::KhzText(reading.hz);
      if (!reading.mode.empty()) r.mode = reading.mode.substr(0, logbook::kModeWidth);
      r.strength = reading.strength;
    }
  }
  return r;
}

void LogReception(screen::Program& p, int32_t record, int row) {
  logbook::Reception r = NewReception(p, record, row);
  entry::EditReception(p, r, "Log a reception", [&](const logbook::Reception& made) {
    return WriteOutcome(logbook::AppendReception(p.machine.disk, p.log.receptionPath, made),
                        p.log.receptionPath);
  });
}

void ShowReceptions(screen::Program& p) {
  // The list runs inside another list's box: that box's block and layout
  // come back afterwards, and the screen it drew.
  const ui::UiBlock kept = p.ui;
  const ui::PickBoxState keptBox = p.tk.pickBox;
  ui::UiBlock& b = p.ui;
  b.bottom = int16_t(p.machine.screen.rows());
  b.top = int16_t(b.bottom - 24);
  b.left = 1;
  b.right = 80;
  b.screenRows = b.bottom;  // Track Mode's 50 too
  b.shadowColor = 0;
  b.saveBuffer = 0;
  b.auxA = 0;
  const int32_t saved = ui::SaveWindow(p.tk, b);
  if (saved != ui::kNoSavedWindow) {
    RunReceptionList(p);
    b.saveBuffer = saved;
    b.auxA = b.auxB = 0;
    ui::RestoreWindow(p.tk, b);
  }
  p.ui = kept;
  p.tk.pickBox = keptBox;
}

void ActOnEntryKey(screen::Program& p, screen::TuneReports* reports, screen::EntryKey key,
                   int32_t record, int row) {
  if (key == screen::EntryKey::kTune) {
    if (reports) TuneListEntry(p, *reports, record);
    return;
  }
  // A tuning's outcome is drawn when it comes; over the form or the list
  // it would be drawn on their rows, so it waits until they are closed.
  auto look = std::exchange(p.machine.onLook, nullptr);
  if (key == screen::EntryKey::kHeard) LogReception(p, record, row);
  if (key == screen::EntryKey::kReceptions) ShowReceptions(p);
  p.machine.onLook = std::move(look);
}

}  // namespace ops
