// What the benchmarks beside other tools share: the tools' runs registered in rounds,
// one tool after the other, so that a busy spell of the machine does not fall on one
// tool alone; the median of a tool's times; and what a tool's run printed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace corvane_bench {

struct Contender {
  const char* name;
  void (*function)(benchmark::State&);
};

// `rounds` times each contender in turn, `iterations` manually timed runs each time.
inline void RegisterRounds(std::initializer_list<Contender> contenders, int rounds, int iterations) {
  for (int round = 0; round < rounds; ++round) {
    for (const Contender& contender : contenders) {
      benchmark::RegisterBenchmark(contender.name, contender.function)
          ->UseManualTime()
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The seconds of each "seconds count" pair a tool printed, up to the first pair whose
// count is not `expected`: a run that counted wrong ends the figures.
inline std::vector<double> SecondsOfCountedRuns(const std::string& output, int expected) {
  std::vector<double> seconds;
  const char* at = output.c_str();
  double value;
  int count, used;
  while (sscanf(at, "%lf %d%n", &value, &count, &used) == 2 && count == expected) {
    seconds.push_back(value);
    at += used;
  }
  return seconds;
}

// 0 when there is nothing to take the median of.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs a shell command and gives its standard output ("" when it cannot be run).
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char piece[256];
  while (fgets(piece, sizeof piece, pipe) != nullptr) output += piece;
  pclose(pipe);
  return output;
}

}  // namespace corvane_bench
