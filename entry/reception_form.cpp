/*
 * Edits one reception as text fields in a framed box, and changes the caller's record only after
 * the save callback has accepted the result. ReceptionFormRun saves the screen and draws the box,
 * then loops: edit takes the typing, MoveOf reads the ending key from the shared block, and
 * FieldProblem decides whether the text may stand. TextsOf and ReceptionOf convert between record
 * and texts, and ReceptionOf relies on FieldProblem having passed each field. The destructor puts
 * screen and block back on every return from the form.
 */
#include "entry/reception_form.h"

#include <cstdio>

#include "platform/keyboard.h"
#include "platform/text_parts.h"
#include "screen/main_screen.h"
#include "screen/utc_clock.h"
#include "ui/field_editor.h"
#include "ui/screen_output.h"

namespace entry {

namespace {

namespace scan = platform::scan;

constexpr int16_t kBoxColour = screen::colour::kWhiteOnBlue;
constexpr int16_t kLabelColour = screen::colour::kYellowOnBlue;
constexpr int16_t kFieldColour = screen::colour::kYellowOnBlack;
constexpr int16_t kMessageColour = screen::colour::kWhiteOnBlack;
// The nine fields take rows top + 2 to top + 10, the message row is top + 12 and the frame's last
// row top + 13. One more field would still fit; a second would land on the message row.
constexpr int16_t kBoxLeft = 6, kBoxRight = 75, kBoxHeight = 14;
constexpr int16_t kLabelCol = 8, kFieldCol = 28;
// The first field's row below the box's top, and the message row's.
constexpr int16_t kFirstFieldRow = 2, kMessageRow = 12;
// Must equal the width of both remarks rows in kLooks, since TextsOf splits and ReceptionOf joins
// the remarks at this position.
constexpr size_t kRemarksRow = 40;

struct FieldLook {
  const char* label;
  int16_t width;
  const char* hint;  // beside the field
};
// Indexed by ReceptionField, so the order must match the enum; the entry without a label is the
// second remarks row.
const FieldLook kLooks[kReceptionFieldCount] = {
    {"Date, time (UTC)", 19, ""},
    {"kHz", 10, ""},
    {"Mode", 8, "AM, USB, LSB, SAM..."},
    {"Station", 30, ""},
    {"SINPO", 5, "five digits 1 to 5, or blank"},
    {"Remarks", 40, ""},
    {"", 40, ""},
    {"QSL sent", 10, "date, Y = today, blank = no"},
    {"QSL received", 10, "date, Y = today, blank = no"},
};

std::string Trimmed(const std::string& s) {
  return std::string(platform::TrimBlanks(s, " "));
}

// Fails when the text ends too soon, holds a non-digit or exceeds most. A number that is too large
// has already been written to *out by then, so callers must go by the result.
bool TwoDigits(const std::string& s, size_t at, int most, int* out) {
  if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9')
    return false;
  *out = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return *out <= most;
}

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM" into r's date and time.
bool InstantOf(const std::string& text, logbook::Reception* r) {
  const std::string s = Trimmed(text);
  // Accepting just these two lengths is what makes the fixed positions below valid: the hour at
  // 11, the minute at 14 and, with 19 characters, the second at 17.
  if ((s.size() != 19 && s.size() != 16) || s[10] != ' ' || s[13] != ':') return false;
  const std::optional<logbook::CalendarDate> date = logbook::DateOfText(s.substr(0, 10));
  int hour = 0, minute = 0, second = 0;
  if (!date || !TwoDigits(s, 11, 23, &hour) || !TwoDigits(s, 14, 59, &minute)) return false;
  if (s.size() == 19 && (s[16] != ':' || !TwoDigits(s, 17, 59, &second))) return false;
  // Nothing is written to r until every part has passed, so bad text leaves it unchanged. Without
  // seconds, "2026-12-22 21:05" gives second 0.
  r->date = *date;
  r->hour = hour;
  r->minute = minute;
  r->second = second;
  return true;
}

// A QSL field: blank or N none, Y today, else its date.
bool QslOf(const std::string& text, const logbook::CalendarDate& today,
           std::optional<logbook::CalendarDate>* out) {
  const std::string s = platform::AsciiUpper(Trimmed(text));
  if (s.empty() || s == "N") {
    out->reset();
    return true;
  }
  if (s == "Y") {
    *out = today;
    return true;
  }
  *out = logbook::DateOfText(s);
  // Text that is no date leaves *out empty, not at its earlier value.
  return out->has_value();
}

// text cut or padded with blanks to width.
std::string Padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// How a field was left.
enum class Move { kNext, kBack, kStay, kValidate, kAbort };
// A Tab character goes forward, while the Tab scan code with keyChar 0 is Shift+Tab and goes back.
// Any key not listed gives kStay, and run edits the same field again.
Move MoveOf(const ui::UiBlock& b) {
  if (b.keyScan == scan::kF1) return Move::kValidate;
  if (b.keyChar == platform::kEscChar) return Move::kAbort;
  if (b.keyChar == platform::kEnterChar || b.keyChar == platform::kTabChar) return Move::kNext;
  if (b.keyChar == 0 && b.keyScan == scan::kDown) return Move::kNext;
  if (b.keyChar == 0 && (b.keyScan == scan::kUp || b.keyScan == scan::kTab)) return Move::kBack;
  return Move::kStay;
}

// One object serves one run: open stores the saved window's number in window_, and a second run
// would overwrite it before the destructor had put that window back.
class ReceptionFormRun {
 public:
  // On 25 rows the box covers rows 6 to 19, on 50 rows 31 to 44.
  ReceptionFormRun(screen::Program& p, const std::string& title)
      : p_(p), b_(p.ui), kept_(p.ui), title_(title) {
    // Amid the screen's last 25 rows: Track Mode's 50-row screen shows
    // only those on a 25-row terminal.
    top_ = int16_t(p.machine.screen.rows() - 25 + (25 - kBoxHeight) / 2 + 1);
  }
  ~ReceptionFormRun() {
    // If open could not save the window, nothing was drawn and there is nothing to put back.
    if (window_ != ui::kNoSavedWindow) {
      ui::UiBlock restore = b_;
      restore.saveBuffer = window_;
      restore.auxA = restore.auxB = 0;
      ui::RestoreWindow(p_.tk, restore);
    }
    // The whole block returns to its old state, keyScan and keyChar included, so the caller learns
    // the outcome from run's result and not from the last key.
    b_ = kept_;
  }
  ReceptionFormRun(const ReceptionFormRun&) = delete;
  ReceptionFormRun& operator=(const ReceptionFormRun&) = delete;

  bool run(logbook::Reception& r, const SaveReception& save) {
    // A window that cannot be saved gives the same false as ESC, with r untouched.
    if (!open()) return false;
    ReceptionTexts texts = TextsOf(r);
    for (int f = 0; f < kReceptionFieldCount; ++f) drawField(f, texts[size_t(f)]);
    showMessage(screen::MessageText(screen::kFormMessage));
    int f = kWhenField;
    int16_t cursor = 1;
    for (;;) {
      std::string& text = texts[size_t(f)];
      text = edit(f, text, cursor);
      cursor = 1;
      const Move move = MoveOf(b_);
      // Tested before the field check, so that ESC also leaves a field whose text is bad.
      if (move == Move::kAbort) return false;
      if (const std::string why = FieldProblem(f, text); !why.empty()) {
        refuse(why);
        cursor = b_.auxD;  // the cursor stays where it was
        continue;
      }
      // Replaces the reason of an earlier refusal once the field is good.
      showMessage(screen::MessageText(screen::kFormMessage));
      if (move == Move::kValidate) {
        // The current field has just passed, but others may hold bad text they were opened with
        // and never visited.
        if (const int bad = firstBadField(texts); bad >= 0) {
          f = bad;
          refuse(FieldProblem(f, texts[size_t(f)]));
          continue;
        }
        // Built as a separate value, so a refused save leaves both r and the typed texts as they
        // were, and F1 can be tried again.
        const logbook::Reception made = ReceptionOf(texts, r, today());
        if (const std::string refused = save(made); !refused.empty()) {
          refuse(refused);
          continue;
        }
        r = made;
        return true;
      }
      if (move == Move::kNext) f = (f + 1) % kReceptionFieldCount;
      // Adding the count less one steps back without going negative: from field 0, (0 + 9 - 1) % 9
      // is 8, the last field.
      if (move == Move::kBack) f = (f + kReceptionFieldCount - 1) % kReceptionFieldCount;
    }
  }

 private:
  int16_t row(int f) const { return int16_t(top_ + kFirstFieldRow + f); }

  bool open() {
    b_.top = top_;
    b_.bottom = int16_t(top_ + kBoxHeight - 1);
    b_.left = kBoxLeft;
    b_.right = kBoxRight;
    b_.screenRows = int16_t(p_.machine.screen.rows());  // Track Mode's 50 too
    b_.saveBuffer = 0;
    b_.auxA = 0;
    // The screen must be saved before DrawFrame, or the box itself would be in the saved picture.
    window_ = ui::SaveWindow(p_.tk, b_);
    if (window_ == ui::kNoSavedWindow) return false;
    b_.frameStyle = 2;
    b_.frameColor = kBoxColour;
    b_.textColor = kBoxColour;
    // The frame needs the box's corners in the block, and print overwrites top and left, so it is
    // drawn before the title and labels.
    ui::DrawFrame(p_.tk, b_);
    const std::string title = " " + title_ + " ";
    // Centred in the box's 70 columns: a 10-letter title is 12 cells with its blanks and starts at
    // column 6 + (70 - 12) / 2 = 35.
    print(title, b_.top, int16_t(kBoxLeft + (kBoxRight - kBoxLeft + 1 - int(title.size())) / 2),
          kBoxColour);
    for (int f = 0; f < kReceptionFieldCount; ++f) {
      const FieldLook& look = kLooks[f];
      print(look.label, row(f), kLabelCol, kLabelColour);
      print(look.hint, row(f), int16_t(kFieldCol + look.width + 2), kBoxColour);
    }
    return true;
  }

  void print(std::string_view text, int16_t atRow, int16_t atCol, int16_t colour) {
    b_.top = atRow;
    b_.left = atCol;
    b_.textColor = colour;
    ui::PrintAt(p_.tk, text, b_);
  }

  void drawField(int f, const std::string& text) {
    print(Padded(text, size_t(kLooks[f].width)), row(f), kFieldCol, kFieldColour);
  }

  std::string edit(int f, const std::string& text, int16_t cursor) {
    b_.top = row(f);
    b_.left = kFieldCol;
    b_.length = kLooks[f].width;
    b_.textColor = kFieldColour;
    ui::EditFieldOptions options;
    options.startPosition = cursor;
    options.tabEnds = true;
    std::string typed = ui::EditField(p_.tk, text, b_, options);
    // drawField prints through the same block, so the ending key and cursor position are kept
    // across it; MoveOf and run read them afterwards.
    const int16_t scanCode = b_.keyScan, ch = b_.keyChar, at = b_.auxD;
    drawField(f, typed);  // the fill of the unused positions goes
    b_.keyScan = scanCode;
    b_.keyChar = ch;
    b_.auxD = at;
    return typed;
  }

  // The words centred in the message row's 51 cells.
  void showMessage(const std::string& words) {
    // The full width is printed each time, which wipes a longer message before it. For 20
    // characters, 15 blanks go before them and the rest is padded to 36, 51 in all.
    const size_t width = size_t(screen::kMessageLength);
    std::string cut = words.substr(0, width);
    const size_t before = (width - cut.size()) / 2;
    const std::string line = std::string(before, ' ') + Padded(cut, width - before);
    print(line, int16_t(top_ + kMessageRow),
          int16_t(kBoxLeft + (kBoxRight - kBoxLeft + 1 - int(width)) / 2), kMessageColour);
  }

  void refuse(const std::string& why) {
    p_.machine.beep();
    showMessage(why);
  }

  static int firstBadField(const ReceptionTexts& texts) {
    for (int f = 0; f < kReceptionFieldCount; ++f)
      if (!FieldProblem(f, texts[size_t(f)]).empty()) return f;
    return -1;
  }

  // Read when F1 is pressed, so a QSL of Y gets the UTC date of saving, not of opening the form.
  logbook::CalendarDate today() {
    logbook::Reception now;
    logbook::SetHeardAt(now, screen::UtcNow(p_.machine, p_.clock));
    return now.date;
  }

  screen::Program& p_;
  ui::UiBlock& b_;
  const ui::UiBlock kept_;
  std::string title_;
  int16_t top_ = 1;
  int32_t window_ = ui::kNoSavedWindow;
};

}  // namespace

ReceptionTexts TextsOf(const logbook::Reception& r) {
  ReceptionTexts t;
  char when[32];
  std::snprintf(when, sizeof when, "%s %02d:%02d:%02d", logbook::DateText(r.date).c_str(), r.hour,
                r.minute, r.second);
  t[kWhenField] = when;
  t[kKhzField] = r.khz;
  t[kModeField] = r.mode;
  t[kStationField] = r.station;
  t[kSinpoField] = r.sinpo;
  t[kRemarksField] = r.remarks.substr(0, kRemarksRow);
  // Remarks of 55 characters show 40 in the first row and 15 in the second.
  if (r.remarks.size() > kRemarksRow) t[kMoreRemarksField] = r.remarks.substr(kRemarksRow);
  if (r.qslSent) t[kQslSentField] = logbook::DateText(*r.qslSent);
  if (r.qslReceived) t[kQslReceivedField] = logbook::DateText(*r.qslReceived);
  return t;
}

std::string FieldProblem(int f, const std::string& text) {
  logbook::Reception r;
  std::optional<logbook::CalendarDate> date;
  switch (f) {
    case kWhenField:
      return InstantOf(text, &r) ? "" : "Date and time: YYYY-MM-DD HH:MM:SS, in UTC";
    case kKhzField:
      return logbook::IsKhzText(Trimmed(text)) ? "" : "kHz: a frequency, such as 9580 or 9580.5";
    case kModeField:
      return logbook::IsModeText(platform::AsciiUpper(Trimmed(text)))
                 ? ""
                 : "Mode: letters and digits, such as AM, USB or SAM";
    case kStationField:
      return Trimmed(text).empty() ? "Station: the station's name, not blank" : "";
    case kSinpoField: {
      const std::string s = Trimmed(text);
      return s.empty() || logbook::IsSinpo(s) ? "" : "SINPO: five digits, each 1 to 5, or blank";
    }
    case kQslSentField:
    case kQslReceivedField:
      // The fixed date only stands in for today: just the yes or no is used here, and no clock is
      // needed.
      return QslOf(text, {2000, 1, 1}, &date) ? ""
                                              : "QSL: a date YYYY-MM-DD, Y for today, or blank";
    // Both remarks rows take any text.
    default:
      return "";
  }
}

// The results of InstantOf and QslOf are ignored here, so an unchecked bad time would silently
// keep r's old one, and a bad QSL would clear the date.
logbook::Reception ReceptionOf(const ReceptionTexts& texts, logbook::Reception r,
                               const logbook::CalendarDate& today) {
  InstantOf(texts[kWhenField], &r);
  r.khz = Trimmed(texts[kKhzField]);
  r.mode = platform::AsciiUpper(Trimmed(texts[kModeField]));
  r.station = Trimmed(texts[kStationField]).substr(0, logbook::kStationWidth);
  r.sinpo = Trimmed(texts[kSinpoField]);
  // Just the trailing blanks go, so an indent typed at the start of either row is kept.
  const std::string_view first = platform::TrimTrailingBlanks(texts[kRemarksField], " ");
  const std::string_view more = platform::TrimTrailingBlanks(texts[kMoreRemarksField], " ");
  // The padding keeps the second row at position 40, where TextsOf cuts: "abc" and "def" become
  // "abc", 37 blanks and "def", 43 characters.
  r.remarks = more.empty() ? std::string(first) : Padded(first, kRemarksRow) + std::string(more);
  r.remarks = r.remarks.substr(0, logbook::kRemarksWidth);
  QslOf(texts[kQslSentField], today, &r.qslSent);
  QslOf(texts[kQslReceivedField], today, &r.qslReceived);
  return r;
}

bool EditReception(screen::Program& p, logbook::Reception& r, const std::string& title,
                   const SaveReception& save) {
  // The temporary is destroyed at the end of this statement, so the screen is already back when
  // the caller gets the result.
  return ReceptionFormRun(p, title).run(r, save);
}

}  // namespace entry
