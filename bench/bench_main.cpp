// lumivex-bench: Google Benchmark over the core and the real windows
// (headless). Window benchmarks need a QApplication; it is made here.
#include <benchmark/benchmark.h>

#include <cstdlib>

#if defined(LUMIVEX_BENCH_UI)
#include <QApplication>
#endif

int main(int argc, char** argv) {
#if defined(LUMIVEX_BENCH_UI)
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
