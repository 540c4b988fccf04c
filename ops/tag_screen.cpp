#include "ops/tag_screen.h"

#include <algorithm>
#include <optional>

#include "entry/entry_form.h"
#include "log/log_io.h"
#include "log/log_rewrite.h"
#include "log/record_store.h"
#include "ops/tuning.h"
#include "platform/keyboard.h"
#include "screen/main_screen.h"
#include "screen/rig_status.h"
#include "ui/pick_box.h"
#include "ui/screen_output.h"

namespace ops {

const std::string kEditTagPrompt =
    std::string(6, ' ') + "Tag Items To Edit with SPACEBAR, then press ENTER  - ESC Aborts" +
    std::string(11, ' ');
const std::string kDeleteTagPrompt =
    std::string(6, ' ') + "Tag Items To DELETE with SPACEBAR, then press ENTER  - ESC Aborts" +
    std::string(9, ' ');

namespace {

constexpr int16_t kListColour = screen::colour::kYellowOnBlack;
constexpr int16_t kFrameColour = screen::colour::kYellowOnBlue;
constexpr int16_t kTagColour = screen::colour::kLightCyanOnRed;

void SetListBox(ui::UiBlock& b) {
  b.top = 1;
  b.left = 1;
  b.bottom = 24;
  b.right = 80;
}

// Saves rows 1..25 with the list's frame and colours set; returns the handle.
int32_t SaveListScreen(screen::Program& p) {
  ui::UiBlock& b = p.ui;
  b.frameStyle = 4;
  b.textColor = kListColour;
  b.frameColor = kFrameColour;
  return ui::SaveWholeScreen(p.tk, b);
}

// How a search and its tag screen ended, and what was tagged.
struct TagOutcome {
  enum class End {
    kSearchCancelled,  // ESC in the criteria menu or the day chooser
    kEscaped,          // ESC on the tag screen (or on the value, with no match)
    kAccepted,         // Enter on the tag screen: `records` holds the tagged
  };
  End end = End::kSearchCancelled;
  std::vector<int32_t> records;  // ascending, each once; empty unless kAccepted
};

// Search, then the tag screen under the prompt (the screen is saved around
// it and restored).
TagOutcome SearchAndTag(screen::Program& p, int16_t message, const std::string& prompt) {
  TagOutcome out;
  const std::optional<MatchList> lines = RunSearch(p, message);
  if (!lines) return out;
  const int32_t saved = SaveListScreen(p);
  const TagResult t = ShowTagScreen(p, *lines, prompt);
  ui::RestoreWholeScreen(p.tk, p.ui, saved);
  if (t.escaped) {
    out.end = TagOutcome::End::kEscaped;
    return out;
  }
  out.end = TagOutcome::End::kAccepted;
  out.records = TaggedRecords(*lines, t.tags);
  return out;
}

}  // namespace

TagResult ShowTagScreen(screen::Program& p, const MatchList& lines, const std::string& prompt) {
  ui::UiBlock& b = p.ui;
  TagResult t;
  t.tags.assign(lines.size(), 0);
  if (lines.empty()) {
    t.escaped = b.keyChar == platform::kEscChar;
    return t;
  }
  b.top = 25;
  b.left = 1;
  b.textColor = kListColour;
  ui::PrintAt(p.tk, std::string_view(prompt).substr(0, 80), b);

  SetListBox(b);
  b.frameStyle = 4;
  b.frameColor = kFrameColour;
  b.tagColor = kTagColour;
  b.choice = int16_t(lines.size());
  b.keepOnScreen = 1;
  b.auxLongA = ui::kNoListMark;  // a fresh layout: the highlight on the last line
  std::vector<std::string> exitKeys = {"\r", "\x1b"};
  // The prompt row reports the T's while the tag screen is open.
  std::optional<screen::TuneReports> reports;
  if (p.rig.port) {
    screen::AddTuneKeys(p, exitKeys);
    reports.emplace(p, 24);
  }
  ui::PickBox(p.tk, b, lines, &t.tags, exitKeys);
  // T tunes the highlighted entry and reports on the prompt row; the box
  // goes on with its layout, highlight and tags as they were.
  while (reports && screen::IsTuneKey(p, uint8_t(b.keyChar))) {
    TuneListEntry(p, *reports, MatchRecordNumber(lines[size_t(b.choice - 1)]));
    SetListBox(b);
    b.keepOnScreen = 1;
    ui::PickBox(p.tk, b, lines, &t.tags, exitKeys);
  }
  t.escaped = b.keyChar == platform::kEscChar;
  return t;
}

std::vector<int32_t> TaggedRecords(const MatchList& lines, const std::vector<int16_t>& tags) {
  std::vector<int32_t> records;
  for (size_t j = 0; j < lines.size() && j < tags.size(); ++j)
    if (tags[j] == -1) records.push_back(MatchRecordNumber(lines[j]));
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return records;
}

void TagForEdit(screen::Program& p) {
  logbook::LogBook& lb = p.log;
  const TagOutcome tagged = SearchAndTag(p, screen::kEditSearchMessage, kEditTagPrompt);
  if (tagged.end == TagOutcome::End::kSearchCancelled) return;
  for (int32_t r : tagged.records) {
    logbook::FetchRecord(lb, r, lb.currentRecord);
    screen::ClearFormFields(p);
    screen::ShowFormFields(p);
    if (entry::EditEntry(p)) {
      logbook::WriteRecord(lb, r, lb.currentRecord);
      screen::DrawStatusLine(p);
    }
  }
  screen::ClearFormFields(p);
  screen::ShowFormFields(p);
  p.ui.keyChar = 0;
  p.ui.keyScan = 0;
}

void DeleteTagged(screen::Program& p) {
  logbook::LogBook& lb = p.log;
  const TagOutcome tagged = SearchAndTag(p, screen::kDeleteSearchMessage, kDeleteTagPrompt);
  if (tagged.end == TagOutcome::End::kSearchCancelled) return;
  if (tagged.end == TagOutcome::End::kAccepted) {
    screen::ShowMessageNow(p, screen::kDeletingMessage);
    // The tagged entries are left out by their record numbers, so an entry
    // whose text happens to look like a mark is never dropped.
    logbook::RewriteLog(lb, tagged.records);
  }
  // The store is built again from the file in every case, so both hold the
  // same entries in the same order afterwards.
  screen::ClearFormFields(p);
  logbook::ReleaseStore(lb);
  logbook::CreateStore(lb);
  logbook::LoadLog(lb);
  p.ui.keyChar = 0;
  p.ui.keyScan = 0;
}

}  // namespace ops
