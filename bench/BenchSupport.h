// What every benchmark measures with: medians, percentiles, a wall-clock timer, and paired
// runs of a baseline and its subject.
//
//   const bench::Paired r = bench::MeasurePaired(15, [&] { return PlainSeconds(); }, [&] { return OurSeconds(); });
//   std::printf("x: ratio %.2f against plain (goal 1.5)\n", r.ratio);
//
// MeasurePaired runs the two in turn (A, B, A, B ...) after one pair that is not counted, so
// drift and whatever else the machine does weigh on both alike, and reports the median of the
// pairs' ratios (subject over baseline) beside each side's median. A ratio of medians taken
// from separate series swings with the load between them; a median of paired ratios does not.
// Header only: each bench/NAME.cpp is a program of its own.
//
// Every program also runs as a smoke run, `NAME --smoke`: the same steps at tiny sizes, a few
// seconds at most, which the test suite makes so that a change that breaks a benchmark shows.
// Its figures mean nothing. A program's sizes are written `bench::Sized(full, tiny)`.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Whether the program was started with --smoke. Read from the kernel's copy of the arguments,
// so that sizes at namespace scope, set before main runs, can depend on it.
inline bool SmokeRun() {
  static const bool smoke = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    for (bool program = true; std::getline(in, arg, '\0'); program = false)
      if (!program && arg == "--smoke") return true;
    return false;
  }();
  return smoke;
}

// `full` in a measuring run, `tiny` in a smoke run.
template <class T>
T Sized(T full, T tiny) {
  return SmokeRun() ? tiny : full;
}

// A benchmark takes no argument but --smoke; any other ends it with a line naming it.
inline void CheckArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) continue;
    std::fprintf(stderr, "%s: unknown argument \"%s\" (the one argument is --smoke, a short run at tiny sizes)\n", argv[0], argv[i]);
    std::exit(2);
  }
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The value below which a share `p` (0 to 1) of the values lie.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(p * static_cast<double>(values.size()));
  return values[std::min(values.size() - 1, at)];
}

// Wall-clock seconds of one call of `f`.
template <class F>
double Seconds(F&& f) {
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Paired {
  double baseline = 0;  // median of the baseline's figures
  double subject = 0;   // median of the subject's figures
  double ratio = 0;     // median of subject / baseline, pair by pair
  double ratioLow = 0;  // the pairs' ratios at the first and third quartile: how much they spread
  double ratioHigh = 0;
  size_t pairs = 0;
};

// From figures already taken in turn: baseline[i] and subject[i] form pair i.
inline Paired PairMedians(const std::vector<double>& baseline, const std::vector<double>& subject) {
  if (baseline.size() != subject.size() || baseline.empty()) {
    std::fprintf(stderr, "bench: %zu baseline figures against %zu subject figures\n", baseline.size(), subject.size());
    std::exit(1);
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < baseline.size(); ++i) ratios.push_back(subject[i] / baseline[i]);
  return {Median(baseline), Median(subject), Median(ratios), Percentile(ratios, 0.25), Percentile(ratios, 0.75), baseline.size()};
}

// Runs `pairs` pairs of baseline then subject, after one warm-up pair; each call returns its
// figure (a time, or a time per operation).
template <class A, class B>
Paired MeasurePaired(int pairs, A&& baseline, B&& subject) {
  baseline();
  subject();
  std::vector<double> a, b;
  for (int i = 0; i < pairs; ++i) {
    a.push_back(baseline());
    b.push_back(subject());
  }
  return PairMedians(a, b);
}

}  // namespace bench
