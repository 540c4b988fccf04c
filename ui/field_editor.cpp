#include "ui/field_editor.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace ui {

namespace {

using platform::KeyEvent;
namespace scan = platform::scan;

// Keys with these scan codes type the character of the table when the
// keyboard delivers exactly that character (Num Lock on, grey + and -);
// otherwise they are the cursor-block keys.
constexpr uint8_t kKeypadFirst = 0x47, kKeypadLast = 0x53;
constexpr char kKeypadChars[] = "789-456+1230.";
// Enhanced keyboards mark the separate cursor block with this character.
constexpr uint8_t kGreyKeyChar = 0xE0;
constexpr uint8_t kCtrlCScan = 0x2E;

// Ctrl+Break is ignored while a field is edited and put back however the
// editor is left; the cursor goes off on the way out as well.
class EditSession {
 public:
  explicit EditSession(platform::Machine& m) : m_(m) { m_.host.setBreakIgnored(true); }
  ~EditSession() {
    m_.screen.setCursorVisible(false);
    m_.host.setBreakIgnored(false);
  }
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

 private:
  platform::Machine& m_;
};

// Keypad keys delivered without their digit, the grey cursor block and the
// Ctrl word-jump keys all count as extended keys: character code 0.
KeyEvent Normalise(KeyEvent k) {
  if (k.scan >= kKeypadFirst && k.scan <= kKeypadLast) {
    if (k.ch != uint8_t(kKeypadChars[k.scan - kKeypadFirst])) k.ch = 0;
  } else if (k.scan == scan::kCtrlLeft || k.scan == scan::kCtrlRight) {
    k.ch = 0;
  } else if (k.ch == kGreyKeyChar && k.scan != 0) {
    // Ctrl+End and the other Ctrl+grey keys; with scan code 0 the
    // character was typed on the keypad with Alt and stays a character.
    k.ch = 0;
  }
  return k;
}

class FieldEditor {
 public:
  FieldEditor(Toolkit& tk, std::string_view text, UiBlock& b, bool tabEnds = false)
      : tk_(tk), b_(b), tabEnds_(tabEnds) {
    tk_.lastError = kUiOk;
    len_ = std::max<int>(b_.length, 0);
    if (len_ > kMaxFieldLength) {
      len_ = kMaxFieldLength;
      tk_.lastError = kUiBadArgument;
    }
    fill_ = uint8_t(b_.fillChar);
    buf_.assign(text.substr(0, size_t(len_)));
    buf_.resize(size_t(len_), char(fill_));
    insert_ = tk_.m.keyboard.insertLock();
    pos_ = b_.auxD == 0 ? firstTextPos() : std::clamp<int>(b_.auxD, 1, len_ + 1);
  }

  std::string run() {
    EditSession session(tk_.m);
    for (;;) {
      showCursor();
      const KeyEvent k = Normalise(tk_.m.readKey());
      if (k == platform::kRefusedCharKey) {
        tk_.m.beep();  // a character the code page cannot hold is not typed
        continue;
      }
      tk_.m.screen.setCursorVisible(false);
      const int shownPos = pos_;
      const bool ctrl = (k.shift & platform::kCtrl) != 0;
      if (ctrl && b_.auxB != 0) return finish(k, shownPos, /*byCtrlRule=*/true);
      if (isBreak(k) || (ctrl && k.scan == kCtrlCScan)) continue;  // Ctrl+Break, Ctrl+C: ignored
      const bool ends = k.ch == 0 ? extendedKey(k.scan) : character(k.ch);
      if (ends) return finish(k, shownPos, /*byCtrlRule=*/false);
    }
  }

 private:
  // Ctrl+Break reaches the buffer as scan code 0 with character 0; the
  // terminal may not say that Ctrl was down.
  static bool isBreak(const KeyEvent& k) { return k.scan == 0 && k.ch == 0; }

  uint8_t at(int p) const { return uint8_t(buf_[size_t(p - 1)]); }
  void set(int p, uint8_t c) { buf_[size_t(p - 1)] = char(c); }
  bool isText(uint8_t c) const { return c != ' ' && c != fill_ && c != 0; }

  int firstTextPos() const {
    for (int p = 1; p <= len_; ++p)
      if (at(p) != ' ' && at(p) != fill_) return p;
    return 1;
  }
  // Last position holding text; 0 when there is none.
  int lastTextPos() const {
    for (int p = len_; p >= 1; --p)
      if (isText(at(p))) return p;
    return 0;
  }

  int screenCols() const {
    const int cols = tk_.m.screen.cols();
    return b_.screenCols > 0 ? std::min<int>(b_.screenCols, cols) : cols;
  }
  // Video-memory address of field position p; positions past the last
  // column continue on the next row.
  long address(int p) const { return long(b_.top - 1) * screenCols() + (b_.left - 1) + (p - 1); }

  void showCursor() {
    const long addr = address(pos_);
    const int cols = screenCols();
    tk_.m.screen.setCursorShape(insert_ ? b_.insCursorStart : b_.cursorStart,
                                insert_ ? b_.insCursorEnd : b_.cursorEnd);
    tk_.m.screen.setCursor(int(addr / cols), int(addr % cols));
    tk_.m.screen.setCursorVisible(true);
  }

  // Writes every position of the field in textColor, attribute 0 included.
  void redraw() {
    const int cols = screenCols();
    const uint8_t attr = uint8_t(b_.textColor);
    for (int p = 1; p <= len_; ++p) {
      const long addr = address(p);
      if (addr >= 0) tk_.m.screen.set(int(addr / cols), int(addr % cols), {at(p), attr});
    }
  }

  // Returns whether the key ends the edit.
  bool extendedKey(uint8_t scanCode) {
    if (scanCode == scan::kIns) {
      insert_ = !insert_;
      return false;
    }
    if (scanCode == scan::kDel) {
      deleteAtCursor();
      return false;
    }
    if (b_.auxA != 0) return true;
    switch (scanCode) {
      case scan::kHome:
        pos_ = 1;
        return false;
      case scan::kLeft:
        pos_ = std::max(pos_ - 1, 1);
        return false;
      case scan::kRight:
        moveRight();
        return false;
      case scan::kEnd:
        moveToEnd();
        return false;
      case scan::kCtrlLeft:
        if (pos_ > 1) wordJump(-1);
        return false;
      case scan::kCtrlRight:
        wordJump(+1);
        return false;
      case scan::kCtrlEnd:
        clearToEnd();
        return false;
      default:
        return true;
    }
  }

  bool character(uint8_t ch) {
    switch (ch) {
      case platform::kBackspaceChar:
        if (pos_ > 1) {
          --pos_;
          deleteAtCursor();
        }
        return false;
      case platform::kTabChar:
        if (tabEnds_) return true;
        tab();
        return false;
      case platform::kEnterChar:
      case platform::kEscChar:
        return true;
      default:
        if (ch >= 32 || b_.auxC != 0) type(ch);
        return false;
    }
  }

  void type(uint8_t ch) {
    if (pos_ > len_) return;
    if (insert_) {
      buf_.insert(size_t(pos_ - 1), 1, char(ch));
      buf_.pop_back();
    } else {
      set(pos_, ch);
    }
    ++pos_;
    redraw();
  }

  void deleteAtCursor() {
    if (pos_ > len_) return;
    buf_.erase(size_t(pos_ - 1), 1);
    buf_.push_back(char(fill_));
    redraw();
  }

  // A position the cursor moves onto that shows the fill becomes a blank.
  void blankFillAt(int p) {
    if (p <= len_ && at(p) == fill_) {
      set(p, ' ');
      redraw();
    }
  }

  void moveRight() {
    if (pos_ >= len_) return;
    ++pos_;
    blankFillAt(pos_);
  }

  void moveToEnd() {
    const int last = lastTextPos();
    if (last == 0) return;
    pos_ = last + 1;
    blankFillAt(pos_);
  }

  void clearToEnd() {
    for (int p = pos_; p <= len_; ++p) set(p, fill_);
    redraw();
  }

  // Ctrl+Left (d = -1) and Ctrl+Right (d = +1).
  void wordJump(int d) {
    if (d > 0 && (pos_ > len_ || at(pos_) == fill_)) return;
    for (int k = pos_ + d;; k += d) {
      if (k <= 1) {
        pos_ = 1;
        return;
      }
      if (k >= len_) {
        pos_ = len_;
        return;
      }
      const uint8_t c = at(k);
      if (c == ' ') {
        pos_ = std::max(k + d, 1);
        return;
      }
      if (c == fill_) {
        if (at(k - 1) != fill_) {
          pos_ = k;
        } else {
          set(k, ' ');
          redraw();
          pos_ = k + 1;
        }
        return;
      }
    }
  }

  void tab() {
    if (pos_ > len_) return;
    if (pos_ > lastTextPos()) return;
    const int width = std::max<int>(b_.tabWidth, 1);
    const int toStop = width - (pos_ - 1) % width;
    int target = pos_ + toStop;
    if (insert_) {
      // The blanks go in at the cursor; what moves past the field is lost.
      const int blanks = toStop - 1;
      buf_.insert(size_t(pos_ - 1), size_t(blanks), ' ');
      buf_.resize(size_t(len_));
      target = pos_ + blanks;
      redraw();
    }
    if (target <= lastTextPos())
      pos_ = target;
    else
      moveToEnd();
  }

  std::string finish(const KeyEvent& k, int shownPos, bool byCtrlRule) {
    b_.keyScan = k.scan;
    b_.keyChar = k.ch;
    int16_t shift = 0;
    if (k.shift & (platform::kLeftShift | platform::kRightShift)) shift |= 0x01;
    if (k.shift & platform::kCtrl) shift |= platform::kCtrl;
    if (!byCtrlRule && (k.shift & platform::kAlt)) shift |= platform::kAlt;
    b_.shiftState = shift;
    b_.auxD = int16_t(shownPos);
    return buf_.substr(0, size_t(lastTextPos()));
  }

  Toolkit& tk_;
  UiBlock& b_;
  std::string buf_;
  int len_ = 0;
  int pos_ = 1;
  uint8_t fill_ = 0;
  bool insert_ = false;
  bool tabEnds_;
};

}  // namespace

std::string EditField(Toolkit& tk, std::string_view text, UiBlock& b) {
  return FieldEditor(tk, text, b).run();
}

std::string EditField(Toolkit& tk, std::string_view text, UiBlock& b,
                      const EditFieldOptions& options) {
  b.auxA = options.cursorKeysEnd ? 1 : 0;
  b.auxB = options.ctrlKeysEnd ? 1 : 0;
  b.auxC = options.typesControlChars ? 1 : 0;
  b.auxD = options.startPosition;
  return FieldEditor(tk, text, b, options.tabEnds).run();
}

}  // namespace ui
