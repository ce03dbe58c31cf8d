// Matching time of a header line against patterns that never match, by line length:
// it grows with the line, whatever the number of stars in the pattern.
#include <string>

#include <benchmark/benchmark.h>

#include "plugin/filters/pattern_match.h"

namespace {

void BM_ManyStarsNoMatch(benchmark::State& state) {
  std::string line = "to: " + std::string(static_cast<size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(corvane::MatchPattern(line.c_str(), "to:*a*a*a*a*a*a*a*a*b"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManyStarsNoMatch)->RangeMultiplier(4)->Range(64, 65536)->Complexity();

void BM_TypicalSubjectPattern(benchmark::State& state) {
  std::string line = "subject: " + std::string(static_cast<size_t>(state.range(0)), 'o') + " offe";
  for (auto _ : state) benchmark::DoNotOptimize(corvane::MatchPattern(line.c_str(), "subject:*offer*"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TypicalSubjectPattern)->RangeMultiplier(4)->Range(64, 65536)->Complexity();

}  // namespace

BENCHMARK_MAIN();
