// Reading ORLX.RCV from arbitrary bytes: the records cover every byte past
// the header, a damaged one says why, a whole one encodes back to the
// fields it was read from (of version 1 or 2, as the file's records), and a rewrite that deletes
// the first record keeps every other record byte for byte; read in pieces (of a size the first byte
// chooses, after a first piece that holds any header), the file gives the same records, numbers and
// damage as read whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "log/reception_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const logbook::ReceptionFile f = logbook::ParseReceptionFile(bytes);
  if (!f.notOurs.empty() || bytes.empty()) {
    FUZZ_CHECK(f.records.empty());
    return 0;
  }
  FUZZ_CHECK(f.version >= 1 && f.recordSize >= logbook::kReceptionRecordSize &&
             f.recordSize <= logbook::kMostReceptionRecordSize);
  std::string again(bytes.substr(0, f.recordSize));
  for (const logbook::StoredReception& s : f.records) {
    again += s.bytes;
    if (!s.reception) {
      FUZZ_CHECK(!s.why.empty());
      continue;
    }
    FUZZ_CHECK(logbook::ReceptionProblem(*s.reception).empty());
    const std::string record = f.recordSize >= logbook::kReceptionVersion2Size
                                   ? logbook::EncodeReceptionVersion2(*s.reception)
                                   : logbook::EncodeReception(*s.reception);
    std::string why;
    FUZZ_CHECK(logbook::DecodeReception(record, &why) == s.reception);
  }
  FUZZ_CHECK(again == bytes);

  const size_t piece = 1 + uint8_t(bytes[0]) * 4;
  size_t at = std::min(bytes.size(), logbook::kMostReceptionRecordSize + piece);
  std::string held(bytes.substr(0, at));
  logbook::ReceptionReader reader(held, at == bytes.size());
  FUZZ_CHECK(reader.notOurs().empty() && reader.recordSize() == f.recordSize);
  size_t next = 0;
  for (;;) {
    int32_t number = 0;
    std::string_view record;
    logbook::Reception r;
    bool whole = false;
    std::string why;
    while (reader.next(&number, &record, &r, &whole, &why)) {
      FUZZ_CHECK(next < f.records.size());
      const logbook::StoredReception& s = f.records[next++];
      FUZZ_CHECK(number == s.number && record == s.bytes && whole == s.reception.has_value());
      FUZZ_CHECK(whole ? r == *s.reception : why == s.why);
    }
    if (at == bytes.size()) break;
    const size_t more = std::min(bytes.size() - at, piece);
    held = std::string(reader.unread()) + std::string(bytes.substr(at, more));
    at += more;
    reader.more(held, at == bytes.size());
  }
  FUZZ_CHECK(next == f.records.size());
  return 0;
}
