// The main of a benchmark program that drives Qt widgets: the registered
// benchmarks run inside a QApplication, on Qt's offscreen platform unless
// another one is asked for.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

namespace ostrelo {

inline void RunBenchmarksUnderQt(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

}  // namespace ostrelo
