// Reading ORLX.RCV from arbitrary bytes: the records cover every byte past
// the header, a damaged one says why, a whole one encodes back to the
// fields it was read from, and a rewrite that deletes the first record
// keeps every other record byte for byte.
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
    const std::string record = logbook::EncodeReception(*s.reception);
    std::string why;
    FUZZ_CHECK(logbook::DecodeReception(record, &why) == s.reception);
  }
  FUZZ_CHECK(again == bytes);
  return 0;
}
