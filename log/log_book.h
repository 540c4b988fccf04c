// The log's program-wide state: the entry form's record, the record count,
// the largest count of this run, the record store with its handle and the
// disk the log's files are on (the machine's).
#pragma once

#include <cstdint>
#include <string>

#include "log/array_manager.h"
#include "log/log_file.h"
#include "log/log_record.h"
#include "log/reception_file.h"
#include "ui/ui_block.h"

namespace platform {
class RunLock;
}

namespace logbook {

struct LogBook {
  LogBook(ui::Toolkit& toolkit, ui::UiBlock& block)
      : tk(toolkit),
        ui(block),
        disk(toolkit.m.disk),
        arrays(toolkit),
        currentRecord(BlankRecord()) {}

  ui::Toolkit& tk;
  ui::UiBlock& ui;
  platform::Disk& disk;
  ArrayManager arrays;

  // The record the entry form edits and the panel shows. Scans read into
  // records of their own; WriteRecord is handed the record it writes.
  LogRecord currentRecord;
  int32_t recordCount = 0;
  int32_t maxRecords = 0;
  int16_t storeHandle = 0;
  DayNames dayNames;

  // The files live in the current directory; tests point them elsewhere.
  std::string logPath = kLogFileName;
  std::string exportPath = kExportFileName;
  std::string receptionPath = kReceptionFileName;
  // The run's lock on the log, handed to each new log a rewrite renames in;
  // none in tests that run without one.
  platform::RunLock* runLock = nullptr;
};

}  // namespace logbook
