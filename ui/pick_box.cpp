#include "ui/pick_box.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/input_poll.h"
#include "ui/screen_output.h"
#include "ui/scroll_bar.h"

namespace ui {

namespace {

namespace scan = platform::scan;

// What an empty list shows, in one full-width cell.
constexpr std::string_view kNoneItem = " None";
constexpr int16_t kBlinkBit = 0x80;
// Items the highlight moves for one notch of the mouse wheel.
constexpr int kItemsPerWheelNotch = 3;

// CRC-16, polynomial 0x1021, most significant bit first, in its
// byte-shifting form: a message needs two zero bytes to come out whole.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i << 8;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1;
    table[i] = uint16_t(r);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

uint16_t CrcByte(uint16_t crc, uint8_t byte) {
  return uint16_t(((crc << 8) | byte) ^ kCrcTable[crc >> 8]);
}

uint16_t SwapBytes(uint16_t v) {
  return uint16_t((v >> 8) | (v << 8));
}

// Items up to the first empty text.
int CountItems(const std::vector<std::string>& items) {
  auto empty = std::find_if(items.begin(), items.end(), [](const auto& s) { return s.empty(); });
  return int(empty - items.begin());
}

enum class Next { kRedraw, kPoll, kEnd };

class PickBoxRun {
 public:
  PickBoxRun(Toolkit& tk, UiBlock& b, const std::vector<std::string>& items,
             std::vector<int16_t>* tags, const std::vector<std::string>& exitKeys,
             const std::vector<int16_t>* contexts)
      : tk_(tk), b_(b), io_(b), st_(tk.pickBox), exitKeys_(exitKeys) {
    const int count = CountItems(items);
    for (int i = 0; i < count; ++i) {
      list_.push_back(items[size_t(i)]);
      longest_ = std::max(longest_, int(items[size_t(i)].size()));
    }
    checksum_ = ListChecksum(items);
    if (list_.empty()) list_.push_back(kNoneItem);
    auto matches = [&](size_t size) { return size == items.size() && size >= list_.size(); };
    if (tags && matches(tags->size())) tags_ = tags;
    if (contexts && matches(contexts->size())) contexts_ = contexts;
  }

  void run() {
    if (!roomForACell()) return;
    pointerWasVisible_ = PointerVisible(tk_) != 0;
    HidePointer(tk_);
    if (!saveScreen()) {
      if (pointerWasVisible_) ShowPointer(tk_);
      return;
    }
    st_.mousePick = st_.tagLock = false;
    // A click made before the box opened is no pick in it; a button still
    // held counts as usual.
    tk_.m.mouse.forgetPresses();
    if (!layoutFits()) layOut();
    st_.selection = std::clamp(st_.selection, 1, count());
    ShowPointer(tk_);
    for (;;) {
      redraw();
      if (waitForEvent() == Next::kEnd) break;
    }
    finish();
  }

 private:
  int count() const { return int(list_.size()); }

  // A box narrower or lower than one cell has nothing to lay out.
  bool roomForACell() const { return b_.right - b_.left >= 4 && b_.bottom - b_.top >= 2; }

  bool saveScreen() {
    st_.window = 0;
    if (b_.keepOnScreen != 0) return true;
    io_.saveBuffer = 0;
    io_.auxA = 0;
    const int32_t handle = SaveWindow(tk_, io_);
    if (handle == -1) return false;
    st_.window = handle;
    return true;
  }

  // The box on the screen was laid out for this very list.
  bool layoutFits() const {
    return b_.auxLongA == checksum_ && st_.checksum == checksum_ && st_.count == count() &&
           !st_.rects.empty();
  }

  void layOut() {
    st_.count = count();
    st_.firstShown = st_.lastShown = 0;
    const int room = b_.right - b_.left - 3;
    const int columns = longest_ > 0 ? room / longest_ : 0;
    if (columns == 0) {
      st_.columns = 1;
      st_.cellWidth = room;  // longer items are cut
    } else {
      st_.columns = columns;
      st_.cellWidth = longest_ + (room % longest_) / columns;
    }
    st_.rowsPerColumn = b_.bottom - b_.top - 1;
    st_.visible = std::min(st_.rowsPerColumn * st_.columns, count());
    if (b_.frameStyle != 0) DrawFrame(tk_, io_);
    b_.auxLongA = st_.checksum = checksum_;
    st_.selection = b_.choice;
    st_.highlighted = 0;
    st_.forceRedraw = false;
    layOutRects();
  }

  void layOutRects() {
    st_.rects.clear();
    for (int i = 1; i <= st_.visible; ++i) {
      const int column = (i - 1) / st_.rowsPerColumn, row = (i - 1) % st_.rowsPerColumn + 1;
      const int16_t top = int16_t(b_.top + row);
      const int16_t left = int16_t(b_.left + 2 + column * st_.cellWidth);
      st_.rects.push_back({top, top, left, int16_t(left + st_.cellWidth - 1)});
    }
    st_.barType = 0;
    if (st_.visible < count()) {
      if (st_.columns > 1) {
        st_.barType = kBarBottomRow;
        st_.rects.push_back({b_.bottom, b_.bottom, int16_t(b_.left + 1), int16_t(b_.right - 1)});
      } else {
        st_.barType = kBarRightColumn;
        st_.rects.push_back({int16_t(b_.top + 1), int16_t(b_.bottom - 1), b_.right, b_.right});
      }
      drawBar();
    }
    st_.rects.push_back({b_.top, b_.bottom, b_.left, int16_t(b_.right - 1)});
  }

  // --- drawing -----------------------------------------------------------

  bool tagged(int item) const { return tags_ && (*tags_)[size_t(item - 1)] != 0; }
  void toggleTag(int item) {
    int16_t& t = (*tags_)[size_t(item - 1)];
    t = t == 0 ? -1 : 0;
  }

  void print(std::string_view text, const HitRect& at, int16_t colour) {
    UiBlock pen = io_;
    pen.top = at.top;
    pen.left = at.left;
    pen.textColor = colour;
    const bool visible = PointerVisible(tk_) != 0;
    HidePointer(tk_);
    PrintAt(tk_, text, pen);
    if (visible) ShowPointer(tk_);
  }

  void drawItem(int item) {
    if (item < st_.firstShown || item > st_.lastShown) return;
    int16_t colour = tagged(item) ? b_.tagColor : b_.textColor;
    if (item == st_.highlighted)
      colour = int16_t(b_.highlightColor | (tagged(item) ? kBlinkBit : 0));
    std::string text(list_[size_t(item - 1)].substr(0, size_t(st_.cellWidth)));
    text.resize(size_t(st_.cellWidth), ' ');
    print(text, st_.rects[size_t(item - st_.firstShown)], colour);
  }

  // Brings the selection into view: Up, Down and the wheel scroll by a row,
  // every other move by a whole column.
  void scrollIntoView() {
    int& first = st_.firstShown;
    int& last = st_.lastShown;
    const int n = count(), rows = st_.rowsPerColumn, shown = st_.visible;
    st_.selection = std::clamp(st_.selection, 1, n);
    const bool upByRow = io_.keyScan == scan::kUp || wheelMove_ < 0;
    const bool downByRow = io_.keyScan == scan::kDown || wheelMove_ > 0;
    while (first > st_.selection) first -= upByRow ? 1 : rows;
    first = std::max(first, 1);
    last = first + shown - 1;
    while (first + shown - 1 < st_.selection) {
      const int step = downByRow ? 1 : rows;
      first += step;
      last += step;
    }
    last = std::min(last, n);
    st_.highlighted = 0;
    for (int i = first; i <= last; ++i) drawItem(i);
    const std::string blank(size_t(st_.cellWidth), ' ');
    for (int cell = last - first + 2; cell <= shown; ++cell)
      print(blank, st_.rects[size_t(cell - 1)], b_.textColor);
  }

  void redraw() {
    int& selection = st_.selection;
    if (selection < st_.firstShown || selection > st_.lastShown) {
      scrollIntoView();
      st_.highlighted = selection;
      drawItem(selection);
    } else if (selection != st_.highlighted || st_.forceRedraw) {
      const int old = st_.highlighted;
      st_.highlighted = selection;
      if (old != 0 && old != selection) drawItem(old);
      drawItem(selection);
      st_.forceRedraw = false;
    }
    drawBar();
  }

  // The bar is handed the mouse only when a press lands on it; here it just
  // shows the selection, so that a press elsewhere is never taken for a
  // drag along its screen-wide track.
  void drawBar() {
    if (st_.barType == 0) return;
    int position = -std::clamp(st_.selection, 1, count());
    ScrollBar(tk_, io_, st_.barType, count(), position);
  }

  // --- input -------------------------------------------------------------

  Next waitForEvent() {
    ShowPointer(tk_);
    const int h = st_.highlighted;
    const int context = contexts_ && h >= 1 ? (*contexts_)[size_t(h - 1)] : 0;
    std::string key;
    for (;;) {
      // While the button stays down on the bar, its arrow steps on by itself:
      // the look comes back at the repeat's pace. Otherwise it rests.
      PollInput(tk_, io_, key, context,
                barStepping_ ? platform::Machine::kIdleWaitMs : platform::Machine::kRestMs);
      barStepping_ = false;
      wheelMove_ = 0;
      const bool mouse = key.empty();
      if (mouse && !io_.leftButton && st_.mousePick) {
        st_.mousePick = false;
        if (!tags_) return Next::kEnd;  // the pick
        st_.tagLock = false;
        continue;
      }
      if (mouse && !io_.leftButton && !io_.rightButton && io_.wheel != 0) {
        turnWheel(io_.wheel);
        return Next::kRedraw;
      }
      if (mouse && !io_.leftButton && !io_.rightButton) continue;
      if (io_.leftButton) {
        const Next next = leftButton();
        if (next == Next::kPoll) continue;
        return next;
      }
      if (io_.rightButton) return rightButton();
      if (std::find(exitKeys_.begin(), exitKeys_.end(), key) != exitKeys_.end()) return Next::kEnd;
      keyCommand();
      return Next::kRedraw;
    }
  }

  // The wheel moves the highlight as Up or Down pressed three times a
  // notch would, but stops at the ends without wrapping or beeping.
  void turnWheel(int notches) {
    const int from = st_.highlighted >= 1 ? st_.highlighted : st_.selection;
    wheelMove_ = notches;
    st_.selection = std::clamp(from + notches * kItemsPerWheelNotch, 1, count());
  }

  Next leftButton() {
    io_.auxA = 1;
    io_.lastRect = int16_t(st_.rects.size());
    const int hit = HitTest(tk_, st_.rects, io_);
    if (hit >= 1 && hit <= st_.visible) return pressOnCell(hit);
    if (st_.barType != 0 && hit == st_.visible + 1) {
      int position = st_.selection;
      ScrollBar(tk_, io_, st_.barType, count(), position);
      barStepping_ = true;
      st_.selection = position;
      st_.mousePick = false;
      return Next::kRedraw;
    }
    if (hit > 0) return Next::kPoll;  // the frame or a gap between cells
    return b_.closeOnOutside != 0 ? Next::kEnd : Next::kPoll;
  }

  // Pressing (or dragging onto) an item selects it; with tagging each item
  // the drag reaches is toggled once.
  Next pressOnCell(int cell) {
    const int item = st_.firstShown + cell - 1;
    if (item > count()) return Next::kPoll;  // an empty cell
    st_.selection = item;
    st_.mousePick = true;
    if (tags_) {
      if (item != st_.highlighted) st_.tagLock = false;
      if (!st_.tagLock) {
        toggleTag(item);
        st_.forceRedraw = true;
        st_.tagLock = true;
      }
    }
    return Next::kRedraw;
  }

  Next rightButton() {
    if (b_.rightClickScan == 0 && b_.rightClickChar == 0) return Next::kRedraw;
    io_.keyScan = b_.rightClickScan;
    io_.keyChar = b_.rightClickChar;
    return Next::kEnd;
  }

  void keyCommand() {
    if (io_.keyChar == 0) {
      navigate(uint8_t(io_.keyScan));
    } else if (io_.keyScan == scan::kSpace) {
      if (tags_ && st_.highlighted >= 1) {
        toggleTag(st_.highlighted);
        st_.highlighted = 0;  // drawn again in its new colour
      }
    }  // any other character is refused, silently
  }

  void navigate(uint8_t key) {
    const int h = st_.highlighted, n = count(), rows = st_.rowsPerColumn;
    const int shown = st_.visible, first = st_.firstShown, last = st_.lastShown;
    const bool wrap = b_.wrapAround != 0;
    int& sel = st_.selection;
    switch (key) {
      case scan::kUp:
        if (h > 1)
          sel = h - 1;
        else if (wrap)
          sel = n;
        break;
      case scan::kDown:
        if (h < n)
          sel = h + 1;
        else if (wrap)
          sel = 1;
        break;
      case scan::kLeft:
        sel = h == 1 && wrap ? n : std::max(h - rows, 1);
        break;
      case scan::kRight:
        sel = h == n && wrap ? 1 : std::min(h + rows, n);
        break;
      case scan::kHome:
        sel = 1;
        break;
      case scan::kEnd:
        sel = n;
        break;
      case scan::kPgUp:
        if (h != first)
          sel = first;
        else if (h > 1)
          sel = first - shown;
        break;
      case scan::kPgDn:
        if (h != last)
          sel = last;
        else if (h < n)
          sel = last + shown;
        break;
      default:
        break;  // a key the box does not take: refused, silently
    }
  }

  void finish() {
    b_.choice = int16_t(st_.highlighted);
    b_.keyScan = io_.keyScan;
    b_.keyChar = io_.keyChar;
    b_.shiftState = io_.shiftState;
    b_.leftButton = io_.leftButton;
    b_.rightButton = io_.rightButton;
    HidePointer(tk_);
    if (b_.keepOnScreen == 0) {
      UiBlock restore = b_;
      restore.saveBuffer = st_.window;
      restore.auxA = restore.auxB = 0;
      RestoreWindow(tk_, restore);
      st_.window = 0;
      b_.auxLongA = st_.checksum = kNoListMark;
    }
    if (pointerWasVisible_) ShowPointer(tk_);
  }

  Toolkit& tk_;
  UiBlock& b_;
  UiBlock io_;  // private copy: drawing and the input events of the box
  PickBoxState& st_;
  const std::vector<std::string>& exitKeys_;
  std::vector<std::string_view> list_;  // the items shown; " None" for an empty list
  int longest_ = 0;
  int32_t checksum_ = 0;
  std::vector<int16_t>* tags_ = nullptr;
  const std::vector<int16_t>* contexts_ = nullptr;
  bool barStepping_ = false;  // the last press went to the bar
  int wheelMove_ = 0;         // the wheel's notches behind the move being drawn
  bool pointerWasVisible_ = false;
};

}  // namespace

int32_t ListChecksum(const std::vector<std::string>& items) {
  const int count = CountItems(items);
  uint16_t crc = 0;
  for (int i = 0; i < count; ++i) {
    for (unsigned char c : items[size_t(i)]) crc = CrcByte(crc, c);
    if (i == 0) crc = SwapBytes(CrcByte(CrcByte(crc, 0), 0));
  }
  return int16_t(crc);
}

void PickBox(Toolkit& tk, UiBlock& b, const std::vector<std::string>& items,
             std::vector<int16_t>* tags, const std::vector<std::string>& exitKeys,
             const std::vector<int16_t>* contexts) {
  PickBoxRun(tk, b, items, tags, exitKeys, contexts).run();
}

}  // namespace ui
