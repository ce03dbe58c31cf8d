// The terminal front end under load: a progress box updated once per kilobyte of a
// transfer, painted on a real ncurses screen (output to /dev/null), throttled as the
// host does it and painted every time for comparison; and how long the break key
// takes to reach the plugin while one of its entry points blocks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host/tui/screen.h"
#include "host/tui/terminal.h"
#include "host/tui/terminal_input.h"
#include "host/tui/tui_front_end.h"

namespace {

struct Setup {
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  host::Terminal terminal;
  Setup() { terminal.StartOn("xterm-256color", out, in); }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void Progress(benchmark::State& state, bool throttled) {
  Setup& setup = Shared();
  host::Screen screen(&setup.terminal, nullptr);
  screen.Resize(100, 30);
  host::TuiFrontEnd ui(screen);
  host::MessageRequest request;
  request.texts = {"Receiving 00017.MSG", "", "", ""};
  long done = 0;
  long paints_before = screen.paints();
  for (auto _ : state) {
    HANDLE saved = ui.SaveScreen();
    request.texts[2] = std::to_string(done * 1024) + " of 52428800 bytes, 12345678 bytes/s";
    ui.Message(request);
    if (!throttled) screen.Show();
    ui.RestoreScreen(saved);
    ++done;
  }
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["paints/s"] =
      benchmark::Counter(static_cast<double>(screen.paints() - paints_before), benchmark::Counter::kIsRate);
}

// As the host does it: at most one paint per frame.
void BM_ProgressThrottled(benchmark::State& state) { Progress(state, true); }
// Every update painted at once, as a naive host would.
void BM_ProgressPaintedEachTime(benchmark::State& state) { Progress(state, false); }

// From Ctrl+C on the terminal to the plugin's break event, while a call runs.
void BM_BreakLatency(benchmark::State& state) {
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  {
    host::TerminalInput input(fds[0]);
    std::atomic<long long> arrived{0};
    input.BeginPluginCall([&arrived] {
      arrived = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    for (auto _ : state) {
      arrived = 0;
      auto sent = std::chrono::steady_clock::now();
      if (write(fds[1], "\x03", 1) != 1) break;
      while (arrived.load() == 0) std::this_thread::yield();
      auto latency = std::chrono::steady_clock::duration(arrived.load()) - sent.time_since_epoch();
      state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
    input.EndPluginCall();
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

BENCHMARK(BM_ProgressThrottled)->MinTime(1.0);
BENCHMARK(BM_ProgressPaintedEachTime)->MinTime(1.0);
BENCHMARK(BM_BreakLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
