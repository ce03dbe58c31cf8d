// Decoding the columns of a listing (sender, date, subject) on the UTF-8 console, for
// listings of 1,000 to 10,000 headers in a mix of sets: UTF-8, ISO-8859-1, KOI8-R,
// ISO-2022-JP, GB18030 encoded words and raw UTF-8. The time per listing should grow
// with the count alone. Python's email.header decodes the same headers in the same run
// for comparison.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/code_page.h"
#include "plugin/panel/header_columns.h"
#include "tests/support/host_charsets.h"

namespace {

const char* const kSubjects[] = {
    "=?UTF-8?B?0J/RgNC40LLQtdGCIOKAlCBjYWbDqSDwn46J?=",
    "=?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=",
    "=?koi8-r?B?8NLJ18XU?= =?koi8-r?B?LCDNydI=?=",
    "=?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?=",
    "=?GB18030?B?vL62yLGouOY=?=",
    "Raw UTF-8: Привет, мир",
};

std::vector<std::string> Headers(size_t count) {
  std::vector<std::string> headers;
  headers.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    headers.push_back("From: =?UTF-8?B?SmnFmcOtIE5vdsOhaw==?= <jiri@example.org>\r\n"
                      "Date: Tue, 10 Mar 2026 09:12:00 +0100\r\n"
                      "Subject: " + std::string(kSubjects[i % (sizeof kSubjects / sizeof *kSubjects)]) + " " +
                      std::to_string(i) + "\r\n\r\n");
  }
  return headers;
}

void BM_DecodeListing(benchmark::State& state) {
  platform::SetConsoleCodePage(platform::kUtf8CodePage);
  const auto charsets = corvane_test::HostCharsets();
  const std::vector<std::string> headers = Headers(static_cast<size_t>(state.range(0)));
  char sender[corvane::kSenderColumnSize], date[corvane::kDateColumnSize], subject[corvane::kSubjectColumnSize];
  char* columns[corvane::kHeaderColumnCount] = {sender, date, subject};
  PluginPanelItem item{};
  item.CustomColumnData = columns;
  item.CustomColumnNumber = corvane::kHeaderColumnCount;
  for (auto _ : state) {
    for (const std::string& header : headers) {
      corvane::FillHeaderColumns(charsets.get(), header.c_str(), &item);
      benchmark::DoNotOptimize(subject[0]);
    }
  }
  state.SetComplexityN(state.range(0));
  state.counters["headers/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeListing)->RangeMultiplier(10)->Range(1000, 10000)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Python's email package decoding the subjects and senders of 10,000 such headers.
void PrintPythonFigure() {
  const char* script =
      "import time\n"
      "from email.header import decode_header, make_header\n"
      "subjects = [\n"
      "  '=?UTF-8?B?0J/RgNC40LLQtdGCIOKAlCBjYWbDqSDwn46J?=',\n"
      "  '=?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=',\n"
      "  '=?koi8-r?B?8NLJ18XU?= =?koi8-r?B?LCDNydI=?=',\n"
      "  '=?ISO-2022-JP?B?GyRCMnE1RCRONUQ7dk8/GyhC?=',\n"
      "  '=?GB18030?B?vL62yLGouOY=?=',\n"
      "  'Raw UTF-8: Привет, мир']\n"
      "values = []\n"
      "for i in range(10000):\n"
      "  values.append('=?UTF-8?B?SmnFmcOtIE5vdsOhaw==?= <jiri@example.org>')\n"
      "  values.append(subjects[i % len(subjects)] + ' ' + str(i))\n"
      "start = time.perf_counter()\n"
      "for v in values: str(make_header(decode_header(v)))\n"
      "print('python3 email.header, 10000 headers: %.1f ms' % ((time.perf_counter() - start) * 1000))\n";
  FILE* pipe = popen("/usr/bin/python3 -", "w");
  if (pipe == nullptr) return;
  std::fputs(script, pipe);
  pclose(pipe);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintPythonFigure();
  return 0;
}
