// Benchmarks through the real windows, headless: a whole program as main()
// makes it, its HID devices a virtual bus with nothing plugged in (no real
// device is touched) and its settings file in a scratch folder.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/program.h"
#include "bench/bench_samples.h"
#include "core/capture/frame_encoder.h"
#include "core/capture/virtual_hid_bus.h"
#include "core/tester/tester_texts.h"
#include "ui/analyser/wave_painter.h"
#include "ui/analysis/analysis_view.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/file_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {
namespace {

class BenchProgram {
  public:
    BenchProgram() {
        qputenv("LUMIVEX_SETTINGS", scratch.filePath(QStringLiteral("IR_SET.txt")).toUtf8());
        ProgramOptions options;
        options.backend = std::make_shared<VirtualHidBus>();
        program = std::make_unique<Program>(std::move(options));
        main().end_process = [](int) {};
        main().show();
        // Start-up as the message loop runs it: the first device scan, the
        // first paint and the start-up step of Timer1.
        if (main().Timer1->isActive()) {
            QEventLoop loop;
            QObject::connect(main().Timer1, &QTimer::timeout, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
            loop.exec();
        }
        QCoreApplication::processEvents();
    }
    ~BenchProgram() {
        program.reset();
        FileDialog::clear_answers();
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    TmainForm& main() { return *program->mainForm; }
    TForm1& tester() { return *program->Form1; }
    ChannelStore& store() { return program->store; }
    WavePainter& painter() {
        return *main().findChild<WavePainter*>(QStringLiteral("wave_painter"));
    }
    void trigger(const char* item) { main().menu_item(item)->trigger(); }
    void send(const Report& report) {
        main().ReceiveReport(nullptr, 0, report.data(), static_cast<std::uint16_t>(report.size()));
    }
    // The capture box sends a whole frame into the channel chosen in the menu.
    bool capture(const std::vector<double>& levels) {
        const auto reports = encode_frame(levels);
        if (!reports)
            return false;
        for (const Report& r : *reports)
            send(r);
        return true;
    }
    bool four_channels_ready() {
        for (int ch = 1; ch <= kChannelCount; ++ch) {
            if (store().channel(ch).channel_ready != 1 || store().channel(ch).pair_count != 136)
                return false;
        }
        // The level line, then per channel an empty, a bit and a hex line.
        return main().memo_lines().size() == 1 + 3 * kChannelCount;
    }

    QTemporaryDir scratch;
    MessageCollector messages;  // a message box would wait for a click
    std::unique_ptr<Program> program;
};

// The 13th report of a frame into channel 4 while channels 1..4 are ready:
// decoding, store, memo text, and Image1 redrawn by Draw_all and Drawwave.
// The first 12 reports and the screen paint of the round before are not
// timed.
void capture_to_canvas(benchmark::State& state, bool background_cache,
                       const std::function<void(BenchProgram&)>& before = {}) {
    BenchProgram p;
    p.painter().set_background_cache(background_cache);
    if (before)
        before(p);
    const char* channel_items[] = {"N11", "N21", "N31", "N41"};
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        p.trigger(channel_items[ch - 1]);
        p.capture(bench::long_capture(ch - 1));
    }
    const auto reports = encode_frame(bench::long_capture(3));
    if (!reports || !p.four_channels_ready()) {
        state.SkipWithError("the four channels could not be captured");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        for (int r = 0; r + 1 < kFrameReports; ++r)
            p.send((*reports)[static_cast<std::size_t>(r)]);
        state.ResumeTiming();
        p.send((*reports)[kFrameReports - 1]);
    }
    if (!p.four_channels_ready() || p.store().report_count != 0 || !p.messages.messages().isEmpty())
        state.SkipWithError("the captures did not end in four ready channels");
}

void BM_CaptureToCanvas(benchmark::State& state) {
    capture_to_canvas(state, true);
}
BENCHMARK(BM_CaptureToCanvas)->Unit(benchmark::kMicrosecond);

// The same, with the background painted afresh every time (ClearAll,
// DrawGrid, Drawword, DrawCoor) instead of taken from the per-zoom cache.
void BM_CaptureToCanvasUncached(benchmark::State& state) {
    capture_to_canvas(state, false);
}
BENCHMARK(BM_CaptureToCanvasUncached)->Unit(benchmark::kMicrosecond);

// Frames as an identifier would name them in a long capture: the lead, then
// fields of eight bits (16 levels) one after the other.
std::vector<AnnotationFrame> bench_frames(std::span<const double> levels) {
    AnnotationFrame frame{"BENCH", 0, static_cast<int>(levels.size()), {}};
    frame.fields.push_back({FieldRole::Lead, 0, 2, 0, 0});
    const FieldRole roles[] = {FieldRole::Address, FieldRole::Command, FieldRole::Check};
    for (int first = 2, i = 0; first + 16 <= static_cast<int>(levels.size()); first += 16, ++i)
        frame.fields.push_back({roles[i % 3], first, 16, static_cast<std::uint64_t>(i), 8});
    return {frame};
}

// The same with the protocol frames of all four channels and the compare
// view (channel 4 against channel 1) on: the boxes, texts and marks are laid
// out and painted again with every capture (the frames of a capture already
// seen are kept).
void BM_CaptureToCanvasAnnotated(benchmark::State& state) {
    capture_to_canvas(state, true, [](BenchProgram& p) {
        AnalysisView& analysis = p.main().analysis();
        analysis.frame_source = bench_frames;
        analysis.set_frames_enabled(true);
        analysis.set_compare(CompareChoice{4, 1, 0, 0.2});
    });
}
BENCHMARK(BM_CaptureToCanvasAnnotated)->Unit(benchmark::kMicrosecond);

// File/Open of a waveform file of four channels of 135 pairs: reading,
// store, memo and redraw, as the menu command does it once its dialog has
// answered.
void BM_OpenWaveformFile(benchmark::State& state) {
    BenchProgram p;
    const auto files = bench::write_sample_files(p.scratch.path().toStdU16String());
    if (!files) {
        state.SkipWithError(files.error().c_str());
        return;
    }
    const QString path = QString::fromStdU16String(files->waveform.u16string());
    for (auto _ : state) {
        FileDialog::answer_next(path);
        p.trigger("N2");
    }
    if (!p.four_channels_ready() || !p.messages.messages().isEmpty())
        state.SkipWithError("the waveform file did not fill four channels");
}
BENCHMARK(BM_OpenWaveformFile)->Unit(benchmark::kMicrosecond);

// File/Open of a waveform file whose one line fills the 8 MiB a file may
// hold (a capture pasted over and over): the window should cost what the
// reader costs (lumivex-cli decode), the memo showing the line's start.
void BM_OpenOneLineOf8MiB(benchmark::State& state) {
    BenchProgram p;
    std::string line;
    for (int level = 1; line.size() < 8 * 1024 * 1024 - 64; ++level)
        line += std::to_string(level) + (level % 2 == 1 ? "H_560 " : "L_1690 ");
    const QString path = p.scratch.filePath(QStringLiteral("one_line.txt"));
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << "save_1\r\n" << line << "\r\nend_save\r\n";
    }
    for (auto _ : state) {
        FileDialog::answer_next(path);
        p.trigger("N2");
    }
    if (p.store().channel(1).channel_ready != 1 || !p.messages.messages().isEmpty())
        state.SkipWithError("the waveform file did not fill channel 1");
}
BENCHMARK(BM_OpenOneLineOf8MiB)->Unit(benchmark::kMillisecond);

// The tester window's open button with a test file of 80 keys: reading,
// key table, panels and texts, once its dialog has answered.
void BM_OpenTestFile(benchmark::State& state) {
    BenchProgram p;
    const auto files = bench::write_sample_files(p.scratch.path().toStdU16String());
    if (!files) {
        state.SkipWithError(files.error().c_str());
        return;
    }
    p.trigger("N9");  // the tester window, shown
    const QString path = QString::fromStdU16String(files->test_file.u16string());
    for (auto _ : state) {
        FileDialog::answer_next(path);
        p.tester().Button1Click();
    }
    int learned = 0;
    for (int k = 1; k <= kKeyCount; ++k)
        learned += p.tester().tester_state().table.key(k).key_learned;
    if (learned != kKeyCount || p.store().tester_mode != TesterMode::Test ||
        p.tester().findChild<QLabel*>(QStringLiteral("Label3"))->text() !=
            qs(kTestFileImported.in(Language::English)))
        state.SkipWithError("the test file did not load 80 keys");
}
BENCHMARK(BM_OpenTestFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumivex
