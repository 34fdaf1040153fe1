// lumivex-bench: Google Benchmark over the core and the real windows
// (headless). Window benchmarks need a QApplication; it is made here.
//
//   lumivex-bench --write-samples=DIR   writes the benchmarks' waveform file
//                                       (four channels) and test file (80
//                                       keys) into DIR and ends
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/bench_samples.h"

#if defined(LUMIVEX_BENCH_UI)
#include <QApplication>
#endif

int main(int argc, char** argv) {
    constexpr std::string_view kWriteSamples = "--write-samples=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(kWriteSamples)) {
        const auto files = lumivex::bench::write_sample_files(
            std::string_view(argv[1]).substr(kWriteSamples.size()));
        if (!files) {
            std::fprintf(stderr, "lumivex-bench: %s\n", files.error().c_str());
            return 1;
        }
        std::printf("%s\n%s\n", files->waveform.string().c_str(),
                    files->test_file.string().c_str());
        return 0;
    }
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
