/*
 * Picks the frequency a T tunes next: TuneListEntry runs the place kept in p.rig through
 * NextFrequency, while Track Mode flattens a slot with TrackOrder and walks it by index with
 * NextTrackStep.
 */
#include "ops/tuning.h"

#include "log/log_io.h"

namespace ops {

std::optional<Frequency> NextFrequency(TuneCursor& cursor, int32_t entry, std::string_view field,
                                       bool again) {
  const std::vector<Frequency> all = FrequenciesOf(field);
  if (all.empty()) return std::nullopt;
  // With three frequencies and index 2, a plain T gives (2 + 1) % 3 = 0, while a retry gives 2 % 3
  // = 2.
  const size_t index = cursor.entry == entry ? (cursor.index + (again ? 0 : 1)) % all.size() : 0;
  cursor = {entry, index};
  return all[index];
}

std::vector<TrackStep> TrackOrder(const std::vector<std::string>& fields) {
  std::vector<TrackStep> order;
  for (size_t line = 0; line < fields.size(); ++line)
    for (const Frequency& f : FrequenciesOf(fields[line])) order.push_back({line, f});
  return order;
}

std::optional<size_t> NextTrackStep(std::optional<size_t> last, size_t count) {
  if (count == 0) return std::nullopt;
  // With a count of 3, last 1 gives 2 and last 2 wraps to 0.
  if (!last || *last + 1 >= count) return size_t{0};
  return *last + 1;
}

void TuneListEntry(screen::Program& p, screen::TuneReports& reports, int32_t record) {
  logbook::LogRecord r{};
  logbook::ReadEntry(p.log, record, r);
  TuneCursor cursor{p.rig.entry, p.rig.index};
  const std::optional<Frequency> f = NextFrequency(
      cursor, record, std::string_view(r.frequencies, sizeof r.frequencies), reports.lastFailed());
  if (!f) {
    p.machine.beep();
    return;
  }
  p.rig.entry = cursor.entry;
  p.rig.index = cursor.index;
  reports.tune(f->khz);
}

}  // namespace ops
