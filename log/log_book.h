// The log's program-wide state: the shared record buffer, the record count,
// the largest count of this run and the record store with its handle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "log/array_manager.h"
#include "log/log_file.h"
#include "log/log_record.h"
#include "ui/ui_block.h"

namespace logbook {

struct LogBook {
  LogBook(ui::Toolkit& toolkit, ui::UiBlock& block)
      : tk(toolkit), ui(block), arrays(toolkit), currentRecord(BlankRecord()) {}

  ui::Toolkit& tk;
  ui::UiBlock& ui;
  ArrayManager arrays;

  LogRecord currentRecord;
  int32_t recordCount = 0;
  int32_t maxRecords = 0;
  int16_t storeHandle = 0;
  DayNames dayNames;

  // The files live in the current directory; tests point them elsewhere.
  std::string logPath = kLogFileName;
  std::string exportPath = kExportFileName;

  // The main screen sits above the log; the program connects these so that
  // the log's operations can refresh the status line and show message n of
  // the message panel. Unset, they do nothing.
  std::function<void()> statusLineChanged;
  std::function<void(int16_t)> showMessage;
};

inline void StatusLineChanged(LogBook& lb) {
  if (lb.statusLineChanged) lb.statusLineChanged();
}
inline void ShowMessage(LogBook& lb, int16_t n) {
  if (lb.showMessage) lb.showMessage(n);
}

}  // namespace logbook
