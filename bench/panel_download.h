// What the download benchmarks share: one message fetched through the plugin's entry
// points as the host copies it out of the panel (entering the mailbox, then GetFiles
// without windows into a folder), in a child process so that its peak memory is its
// own; the bytes that arrived; the figures of each tool printed side by side.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_rounds.h"
#include "bench/child_run.h"
#include "plugin/panel/flush_behind.h"
#include "tests/support/plugin_harness.h"

namespace corvane_bench {

// The bytes of the regular files in a folder (and below it).
inline uintmax_t BytesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  uintmax_t bytes = 0;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) bytes += it->file_size(ec);
  }
  return bytes;
}

// Empties the folder (and makes it when missing).
inline void EmptyFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
}

// In a child: opens the panel, enters `path` and copies its first message into
// `folder`. Gives "seconds bytes seconds-on-disk" (timed from entering the last level,
// which connects when the first level is the mailbox, until the copy is done, and until
// its flush behind it has ended as well), or "" when something failed.
inline ChildRun DownloadThroughPanel(corvane_test::PluginHarness& harness, const std::vector<std::string>& path,
                                     const std::string& folder) {
  EmptyFolder(folder);
  return RunInChild([&]() -> std::string {
    host::PluginPanel& panel = harness.host.panel();
    if (!panel.Open()) return "";
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      if (panel.SetDirectory(path[i]) != TRUE) return "";
    }
    const auto start = std::chrono::steady_clock::now();
    if (panel.SetDirectory(path.back()) != TRUE) return "";
    // The first message: ".." comes first.
    if (panel.item_count() < 2) return "";
    panel.SetCurrent(1);
    std::string destination = folder;
    if (panel.GetFiles(false, &destination, OPM_SILENT, true) != 1) return "";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    corvane::MessageCopyFlushes().WaitForAll();
    const double on_disk = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return std::to_string(seconds) + " " + std::to_string(BytesIn(folder)) + " " + std::to_string(on_disk);
  });
}

// The figure of a DownloadThroughPanel run counted until its copy was on disk, as
// "seconds bytes".
inline ChildRun OnDisk(const ChildRun& run) {
  ChildRun flushed = run;
  double seconds = 0, on_disk = 0;
  unsigned long long bytes = 0;
  if (sscanf(run.output.c_str(), "%lf %llu %lf", &seconds, &bytes, &on_disk) != 3) return {};
  flushed.output = std::to_string(on_disk) + " " + std::to_string(bytes);
  return flushed;
}

// A shell command that runs `command` (a curl download into `file`) and gives "seconds
// bytes" timed until the file is flushed to disk, as Corvane's copy is behind it; curl
// by itself leaves its file to the system's cache.
inline std::string FlushedAfter(const std::string& command, const std::string& file) {
  return "s=$(date +%s.%N); " + command + " >/dev/null && sync " + file +
         " && e=$(date +%s.%N) && awk -v s=$s -v e=$e -v n=$(stat -c %s " + file +
         ") 'BEGIN { printf \"%f %d\", e - s, n }'";
}

struct ToolFigures {
  std::vector<double> seconds;
  long peak_kb = 0;
};

// Reads "seconds bytes" of a run; a run that failed or brought fewer bytes is shown and left out.
inline void NoteDownload(std::map<std::string, ToolFigures>& figures, const std::string& tool, const ChildRun& run,
                         uintmax_t message_bytes, long base_kb = 0) {
  double seconds = 0;
  unsigned long long bytes = 0;
  if (!run.ok || sscanf(run.output.c_str(), "%lf %llu", &seconds, &bytes) != 2 || bytes < message_bytes) {
    printf("  %-18s failed (%s)\n", tool.c_str(), run.output.c_str());
    fflush(stdout);
    return;
  }
  ToolFigures& f = figures[tool];
  f.seconds.push_back(seconds);
  f.peak_kb = std::max(f.peak_kb, run.peak_kb - base_kb);
  printf("  %-18s %8.3f s  %8.1f MB/s  peak %8.1f MB\n", tool.c_str(), seconds, message_bytes / seconds / 1e6,
         (run.peak_kb - base_kb) / 1024.0);
  fflush(stdout);
}

// The medians of each tool, their throughput beside the first tool's, and the peaks.
inline void PrintDownloadSummary(std::map<std::string, ToolFigures>& figures, const std::vector<std::string>& tools,
                                 uintmax_t message_bytes) {
  printf("\nA message of %ju bytes; medians:\n", message_bytes);
  const double ours = Median(figures[tools[0]].seconds);
  for (const std::string& tool : tools) {
    const double seconds = Median(figures[tool].seconds);
    printf("  %-18s %8.3f s  %8.1f MB/s  peak resident %8.1f MB", tool.c_str(), seconds,
           seconds > 0 ? message_bytes / seconds / 1e6 : 0.0, figures[tool].peak_kb / 1024.0);
    if (tool.rfind(tools[0], 0) != 0 && seconds > 0 && ours > 0) {
      printf("  %s / %s speed = %.2f", tools[0].c_str(), tool.c_str(), seconds / ours);
    }
    printf("\n");
  }
  printf("(goals: at least as fast as curl; under 64 MB resident)\n");
}

// One more ratio of the medians: `ours` beside `theirs`, for equal work.
inline void PrintSpeedRatio(std::map<std::string, ToolFigures>& figures, const std::string& ours,
                            const std::string& theirs) {
  const double mine = Median(figures[ours].seconds);
  const double other = Median(figures[theirs].seconds);
  if (mine > 0 && other > 0) printf("  %s / %s speed = %.2f\n", ours.c_str(), theirs.c_str(), other / mine);
}

}  // namespace corvane_bench
