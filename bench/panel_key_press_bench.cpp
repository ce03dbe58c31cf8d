// A key press in a plugin panel of 10,000 messages, on the terminal host as a user
// runs it: the real plugin lists a POP3 mailbox of a real Dovecot, then the cursor
// keys and Insert arrive on the host's keyboard one after the other, each handled and
// drawn (on an ncurses screen whose output goes to /dev/null). The CPU time between
// two paints is what one key costs: reading it, the plugin's ProcessKey, moving the
// cursor and drawing the screen. Beside it, in the same run and on the same listing,
// what each draw cost when the host rebuilt the whole view and asked the plugin for
// its description every time.
//
// Then the same keys in the other panel, a local folder of as many files, beside what
// a draw cost when every row of its view was made again.
//
// Run: build/bench/panel_key_press_bench [--messages=10000]   (starts its own Dovecot)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_accounts.h"
#include "bench/bench_rounds.h"
#include "host/core/host.h"
#include "host/tui/app.h"
#include "host/tui/local_view.h"
#include "host/tui/plugin_view.h"
#include "host/tui/screen.h"
#include "host/tui/terminal.h"
#include "host/tui/terminal_input.h"
#include "host/tui/tui_front_end.h"
#include "plugin/shell/plugin_settings.h"
#include "tests/support/linked_plugin.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace {

const char* const kUser = "keys";
const char* const kPassword = "secret";
constexpr int kDownKeys = 1000;
constexpr int kInsertKeys = 300;
constexpr int kRebuilds = 20;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Mark {
  double process_cpu, thread_cpu, wall;
};

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string Repeat(const std::string& piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

// Milliseconds between consecutive marks [first, first + count].
std::vector<double> Deltas(const std::vector<Mark>& marks, size_t first, size_t count, double Mark::*field) {
  std::vector<double> deltas;
  for (size_t i = first; i < first + count && i + 1 < marks.size(); ++i) {
    deltas.push_back((marks[i + 1].*field - marks[i].*field) * 1e3);
  }
  return deltas;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  int messages = 10000;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--messages=", 11) == 0) messages = std::atoi(argv[i] + 11);
  }
  corvane_test::UsePrivateLockFolder();
  corvane_test::TempDir dir;
  setenv("CORVANE_REGISTRY", dir.File("registry.db").c_str(), 1);
  std::filesystem::create_directories(dir.File("plugins"));

  corvane_test::DovecotServer dovecot;
  {
    std::vector<corvane_test::SeedMessage> mailbox;
    for (int i = 0; i < messages; ++i) {
      mailbox.push_back(corvane_test::MakeMessage("INBOX", "key-" + std::to_string(i),
                                                  "Message number " + std::to_string(i), "",
                                                  corvane_test::FillerBody(300 + i % 700, i)));
    }
    dovecot.AddUser(kUser, kPassword, mailbox);
  }
  if (!dovecot.Start()) {
    fprintf(stderr, "Dovecot did not start: %s\n", dovecot.error().c_str());
    return 1;
  }

  // The local panel's folder: as many files as the mailbox has messages.
  const std::string files = dir.File("files");
  std::filesystem::create_directories(files);
  for (int i = 0; i < messages; ++i) {
    FILE* file = fopen((files + "/" + std::to_string(i) + ".MSG").c_str(), "w");
    if (file != nullptr) fclose(file);
  }

  FILE* out = fopen("/dev/null", "w");
  FILE* in = fopen("/dev/null", "r");
  host::Terminal terminal;
  if (!terminal.StartOn("xterm-256color", out, in)) return 1;
  int keys[2];
  if (pipe(keys) != 0) return 1;
  host::TerminalInput input(keys[0]);
  host::Screen screen(&terminal, &input);
  screen.Resize(132, 43);
  host::TuiFrontEnd ui(screen);
  host::HostOptions options;
  options.module_name = dir.File("plugins/corvane.so");
  host::Host host(ui, options);
  host.UsePlugin(corvane_test::LinkedPlugin());
  std::string error;
  if (!host.LoadLanguage(corvane_test::SourceLanguageFile(), &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ui.SetHost(&host);
  host.Start();
  corvane::Timeout = 60;
  corvane_bench::AddAccount("Bench POP3", corvane::kMailboxPop3, dovecot.pop3_port(), kUser, kPassword);

  // The stages move on at paints, on the user-interface thread; the writer thread
  // types the keys of each stage.
  // 0 start, 1 entering the mailbox, 2 keys, 3 over to the local panel, 4 its keys, 5 done
  std::atomic<int> stage{0};
  std::vector<Mark> marks, local_marks;
  std::vector<double> rebuild_ms;
  std::atomic<bool> local_switched{false};
  double listing_seconds = 0, listing_start = 0;
  const size_t key_count = kDownKeys + kInsertKeys;
  screen.SetClock([&] {
    const int now = stage.load();
    if (now == 0) {
      listing_start = Seconds(CLOCK_MONOTONIC);
      stage = 1;
    } else if (now == 1 && host.panel().item_count() > messages) {
      listing_seconds = Seconds(CLOCK_MONOTONIC) - listing_start;
      // The way every draw went before: the description asked, the order made and
      // every row of the view filled again.
      host::PanelSort sort;
      host::PanelView view;
      for (int i = 0; i < kRebuilds; ++i) {
        const double start = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        host.panel().RefreshDescription();
        host::FillPluginView(host.panel(), host::PluginDisplayOrder(host.panel(), sort), &view);
        rebuild_ms.push_back((Seconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1e3);
      }
      stage = 2;
    }
    const Mark mark{Seconds(CLOCK_PROCESS_CPUTIME_ID), Seconds(CLOCK_THREAD_CPUTIME_ID), Seconds(CLOCK_MONOTONIC)};
    if (stage.load() == 2) {
      marks.push_back(mark);
      if (marks.size() == key_count + 1) stage = 3;
    } else if (stage.load() >= 3 && local_switched.load() && local_marks.size() < key_count + 1) {
      // From the paint after Tab on: the local panel is the active one.
      local_marks.push_back(mark);
      if (stage.load() == 3) stage = 4;
      if (local_marks.size() == key_count + 1) stage = 5;
    }
    return std::chrono::steady_clock::now();
  });

  std::thread writer([&] {
    auto wait_for = [&](int value) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      while (stage.load() < value && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    wait_for(1);
    WriteAll(keys[1], "\x1b[B\r");  // the mailbox under the cursor, entered
    wait_for(2);
    WriteAll(keys[1], Repeat("\x1b[B", kDownKeys) + Repeat("\x1b[2~", kInsertKeys));
    wait_for(3);
    local_switched = true;
    WriteAll(keys[1], "\t");
    wait_for(4);
    WriteAll(keys[1], Repeat("\x1b[B", kDownKeys) + Repeat("\x1b[2~", kInsertKeys));
    wait_for(5);
    close(keys[1]);  // the terminal hangs up: the host ends
  });
  {
    host::AppOptions app_options;
    app_options.left_folder = files;
    app_options.right_folder = dir.path();
    host::App app(host, ui, app_options);
    app.Run();
  }
  writer.join();
  host.panel().Close();

  if (marks.size() < key_count + 1) {
    fprintf(stderr, "Only %zu of %zu keys were drawn (listing %s)\n", marks.size() ? marks.size() - 1 : 0, key_count,
            host.panel().item_count() > messages ? "done" : "not done");
    return 1;
  }
  auto report = [&](const char* what, size_t first, size_t count, const std::vector<Mark>& marks) {
    std::vector<double> cpu = Deltas(marks, first, count, &Mark::process_cpu);
    std::vector<double> wall = Deltas(marks, first, count, &Mark::wall);
    printf("  %-28s CPU median %6.3f ms, 90%% %6.3f ms; wall median %6.3f ms\n", what, Percentile(cpu, 0.5),
           Percentile(cpu, 0.9), Percentile(wall, 0.5));
    return Percentile(cpu, 0.5);
  };
  printf("\nA plugin panel of %d messages (POP3 listing took %.1f s), %zu keys:\n", messages, listing_seconds,
         key_count);
  const double down = report("Down", 0, kDownKeys, marks);
  report("Insert (select)", kDownKeys, kInsertKeys, marks);
  const double before = corvane_bench::Median(rebuild_ms);
  printf("  %-28s CPU median %6.3f ms (one draw's share only)\n", "whole view rebuilt per draw", before);
  if (down > 0) printf("Whole rebuild per draw / key press now: %.1f x\n", before / down);

  if (local_marks.size() < key_count + 1) {
    fprintf(stderr, "Only %zu of %zu keys were drawn in the local panel\n",
            local_marks.size() ? local_marks.size() - 1 : 0, key_count);
    return 1;
  }
  // The way every draw of the local panel went before: every row made again.
  host::LocalPanel local;
  if (!local.Load(files, &error)) return 1;
  std::vector<double> local_fill_ms;
  for (int i = 0; i < kRebuilds; ++i) {
    host::PanelView view;
    const double start = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    host::FillLocalRows(local, &view);
    host::UpdateLocalView(local, &view);
    local_fill_ms.push_back((Seconds(CLOCK_PROCESS_CPUTIME_ID) - start) * 1e3);
  }
  printf("\nA local panel of %d files, %zu keys:\n", messages, key_count);
  const double local_down = report("Down", 0, kDownKeys, local_marks);
  report("Insert (select)", kDownKeys, kInsertKeys, local_marks);
  const double local_before = corvane_bench::Median(local_fill_ms);
  printf("  %-28s CPU median %6.3f ms (one draw's share only)\n", "every row made per draw", local_before);
  if (local_down > 0) printf("Every row made per draw / key press now: %.1f x\n", local_before / local_down);
  return 0;
}
