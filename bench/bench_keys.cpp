// What one key costs the program on a 5000-entry log: a highlight move in
// the list browser's 500-line window, and a character typed into the
// station field. The time runs from the wait that delivers the first key to
// the wait that delivers the ending key, divided by the keys between, so it
// holds the handling and the redraw of each key, not the opening of the
// screen. Terminal output is the terminal's part: tools/idle_waits.sh
// counts its bytes and write calls.
#include <benchmark/benchmark.h>

#include <chrono>

#include "browse/list_browser.h"
#include "loaded_log.h"
#include "ui/field_editor.h"

namespace {

using bench_support::LoadedLog;
using Clock = std::chrono::steady_clock;
namespace scan = platform::scan;

// Times the keys scripted before `run`, the last scripted step excepted.
template <typename Run>
double SecondsPerKey(platform::HeadlessHost& host, size_t keys, Run run) {
  Clock::time_point first{}, last{};
  host.onPump = [&](const platform::Machine&) {
    const size_t left = host.stepsLeft();
    if (left == keys + 1) first = Clock::now();
    if (left == 1) last = Clock::now();
  };
  run();
  host.onPump = nullptr;
  return std::chrono::duration<double>(last - first).count() / double(keys);
}

void BM_BrowserHighlightMove(benchmark::State& state) {
  LoadedLog l(5000);
  constexpr size_t kKeys = 200;
  for (auto _ : state) {
    // The window opens on its last line: Up and Down in turn move the
    // highlight without scrolling.
    for (size_t i = 0; i < kKeys; ++i) l.host.key(i % 2 ? scan::kDown : scan::kUp, 0);
    l.host.key(scan::kEsc, 27);
    state.SetIterationTime(SecondsPerKey(
        l.host, kKeys, [&] { benchmark::DoNotOptimize(browse::BrowseEntries(l.program)); }));
  }
  state.SetLabel("per key");
}
BENCHMARK(BM_BrowserHighlightMove)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_FieldEditorTypedCharacter(benchmark::State& state) {
  LoadedLog l(5000);
  ui::UiBlock& b = l.program.ui;
  constexpr size_t kKeys = 30;  // the station field, filled up
  for (auto _ : state) {
    b.top = 13;
    b.left = 38;
    b.length = 30;
    b.textColor = 14;
    l.host.text(std::string(kKeys, 'x'));
    l.host.key(scan::kEnter, 13);
    state.SetIterationTime(SecondsPerKey(l.host, kKeys, [&] {
      benchmark::DoNotOptimize(ui::EditField(l.program.tk, "", b, ui::EditFieldOptions{}));
    }));
  }
  state.SetLabel("per key");
}
BENCHMARK(BM_FieldEditorTypedCharacter)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
