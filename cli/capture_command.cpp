/*
 * Records infrared bursts from a Linux IR device or, when built with sigrok, a logic analyzer's
 * channel, and prints each one as a level line or gathers them all into an exchange format. The
 * source's callbacks run on its read thread and only push into a shared Arrived under its mutex;
 * run_capture waits on its condition variable, prints dropped errors, takes bursts up to --count
 * and stops early when the source reports that it stopped. set_up declares the options, and the
 * registered flag adds the command during static initialisation.
 */
#include "cli/capture_command.h"

#include <CLI/CLI.hpp>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>

#include "adapters/lirc/kernel_lirc_backend.h"
#include "adapters/lirc/lirc_capture.h"
#include "adapters/lirc/lirc_directory.h"
#ifdef LUMIVEX_HAVE_SIGROK
#include "adapters/sigrok/sigrok_source.h"
#endif
#include "cli/command_registry.h"
#include "cli/convert_command.h"
#include "cli/device_command_support.h"
#include "core/capture/level_line.h"
#include "core/formats/format_table.h"
#include "core/protocols/format_hooks.h"

namespace lumivex {

namespace {

// What the read thread hands over, in order.
struct Arrived {
    // Guards the three queues below; every push also notifies changed, so the loop in run_capture
    // wakes.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SourceCapture> captures;
    // Errors from the LIRC source's on_dropped hook: printed, after which the capture goes on.
    std::deque<SourceError> dropped;
    // Set by the sink's stop callback; the loop ends on it once no queued capture is left.
    std::optional<SourceError> stopped;
};

constexpr std::string_view kSigrokPrefix = "sigrok:";

#ifdef LUMIVEX_HAVE_SIGROK
// A logic analyzer's channel: its whole id as the list gives it, or
// "sigrok:DRIVER#CHANNEL" found in sigrok-cli's scan.
std::unique_ptr<CaptureSource> sigrok_capture(const CaptureOptions& options) {
    SigrokDirectory directory({options.sigrok_program, 1e6, kBurstGapUs});
    // A full id is opened as given; otherwise the first listed id that starts with the text plus
    // "#" is opened; nullptr when nothing matches.
    if (parse_sigrok_device_id(options.device))
        return directory.open_capture(options.device);
    for (const SourceDevice& device : directory.devices())
        if (device.id.starts_with(options.device + "#"))
            return directory.open_capture(device.id);
    return nullptr;
}

#endif

// Lists only devices that can receive, as id, tab, label, one per line, sigrok devices after the
// LIRC ones; always returns 0.
int list_devices(const CaptureOptions& options, std::ostream& out) {
    LircBackend& backend = options.backend ? *options.backend : kernel_lirc_backend();
    std::vector<SourceDevice> devices = LircDirectory(backend).devices();
#ifdef LUMIVEX_HAVE_SIGROK
    const auto sigrok = SigrokDirectory({options.sigrok_program, 1e6, kBurstGapUs}).devices();
    devices.insert(devices.end(), sigrok.begin(), sigrok.end());
#endif
    for (const SourceDevice& device : devices)
        if (device.can_receive)
            out << device.id << "\t" << device.label << "\n";
    return 0;
}

}  // namespace

int run_capture(const CaptureOptions& options, std::ostream& out, std::ostream& err) {
    // The format is checked before anything is opened, even for --list, so an unknown or read-only
    // --to fails with status 2 without touching a device.
    const FormatEntry* format = nullptr;
    if (!options.to.empty()) {
        format = find_format(options.to);
        if (format == nullptr) {
            err << "lumivex-cli: unknown format \"" << options.to
                << "\" (formats: " << convert_format_names() << ")\n";
            return 2;
        }
        if (format->write == nullptr) {
            err << "lumivex-cli: \"" << options.to << "\" is read only, not written\n";
            return 2;
        }
    }
    if (options.list)
        return list_devices(options, out);
    auto arrived = std::make_shared<Arrived>();
    std::unique_ptr<CaptureSource> source;
    if (options.device.starts_with(kSigrokPrefix)) {
#ifdef LUMIVEX_HAVE_SIGROK
        source = sigrok_capture(options);
#endif
        // Without sigrok support the source stays null, so every sigrok: device is reported as not
        // found.
        if (source == nullptr)
            return device_failed(err, options.device,
                                 SourceError{SourceError::Kind::NotFound, 0, {}});
    } else {
        LircBackend& backend = options.backend ? *options.backend : kernel_lirc_backend();
        // The pause is passed in microseconds: --timeout-ms 30 gives 30000.
        auto lirc = std::make_unique<LircCapture>(
            backend, options.device, LircReceiveSettings{options.timeout_ms * 1000.0, true});
        lirc->on_dropped([arrived](const SourceError& error) {
            std::lock_guard lock(arrived->mutex);
            arrived->dropped.push_back(error);
            arrived->changed.notify_all();
        });
        source = std::move(lirc);
    }
    CaptureSource& capture = *source;
    // Both callbacks only queue under the lock and notify; all output is written by the calling
    // thread.
    CaptureSink sink{[arrived](SourceCapture burst) {
                         std::lock_guard lock(arrived->mutex);
                         arrived->captures.push_back(std::move(burst));
                         arrived->changed.notify_all();
                     },
                     [arrived](SourceError error) {
                         std::lock_guard lock(arrived->mutex);
                         arrived->stopped = std::move(error);
                         arrived->changed.notify_all();
                     }};
    if (auto error = capture.start(sink))
        return device_failed(err, options.device, *error);

    SignalList signals;
    int taken = 0;
    std::optional<SourceError> stopped;
    while (taken < options.count) {
        std::unique_lock lock(arrived->mutex);
        // The predicate covers all three events and keeps spurious wakeups from passing.
        arrived->changed.wait(lock, [&] {
            return !arrived->captures.empty() || !arrived->dropped.empty() ||
                   arrived->stopped.has_value();
        });
        while (!arrived->dropped.empty()) {
            err << "lumivex-cli: " << options.device << ": " << arrived->dropped.front().message
                << "\n";
            arrived->dropped.pop_front();
        }
        // Bursts beyond --count stay queued and are never used: with --count 2 and three queued,
        // two are taken and the loop ends.
        while (!arrived->captures.empty() && taken < options.count) {
            SourceCapture burst = std::move(arrived->captures.front());
            arrived->captures.pop_front();
            ++taken;
            // Without --to each burst prints at once, an optional carrier comment then its level
            // line, flushed so a reader sees it before the next burst arrives.
            if (format == nullptr) {
                if (burst.carrier_hz)
                    out << "# carrier " << number_text(*burst.carrier_hz) << " Hz\n";
                out << level_line(burst.durations_us) << "\n" << std::flush;
                continue;
            }
            Signal signal;
            // Names follow the order of taking: capture1, capture2 and so on.
            signal.name = "capture" + std::to_string(taken);
            signal.carrier_hz = burst.carrier_hz;
            signal.duty_cycle = burst.duty_cycle;
            signal.durations_us = std::move(burst.durations_us);
            signals.push_back(std::move(signal));
        }
        // A stop ends the loop only after the queued captures are used, so bursts that arrived
        // before it are still written.
        if (taken < options.count && arrived->captures.empty() && arrived->stopped) {
            stopped = arrived->stopped;
            break;
        }
    }
    // Reached after both the normal end and a stop from the source.
    capture.stop();
    // Collected signals are written even when the source stopped early; the stop is reported
    // afterwards with device_failed's status.
    if (format != nullptr && !signals.empty()) {
        auto text = format->write(signals, protocols::format_hooks());
        if (!text) {
            err << "lumivex-cli: " << describe(text.failure()) << "\n";
            return 1;
        }
        // Only the first signal's carrier is checked for this warning.
        if (format->keeps_carrier && !signals.front().carrier_hz)
            err << "lumivex-cli: carrier not measured by the device, 38 kHz written\n";
        out << text.value();
    }
    if (stopped)
        return device_failed(err, options.device, *stopped);
    return 0;
}

namespace {

void set_up(CLI::App& command, CommandRun& chosen) {
    // The options are handed to run_when_parsed, whose callback reads the parsed values after this
    // function returns.
    auto options = std::make_shared<CaptureOptions>();
    command
        .add_option("--device", options->device,
                    "a Linux IR device (/dev/lirc0), or a logic analyzer's channel "
                    "(sigrok:DRIVER#CHANNEL, as --list shows it)")
        ->option_text("DEV");
    command.add_flag("--list", options->list, "list the devices that can capture (ID, then name)");
    command.add_option("--count", options->count, "bursts to record (1 when not given)")
        ->check(CLI::Range(1, 100000))
        ->option_text("N");
    command.add_option("--timeout-ms", options->timeout_ms, "a pause this long ends a burst (30)")
        ->check(CLI::Range(1, 16000))
        ->option_text("T");
    command.add_option("--to", options->to, "an exchange format instead of level lines")
        ->option_text("FORMAT");
    command.footer("Formats: " + convert_format_names() + ".");
    run_when_parsed(command, chosen, options,
                    [](const CaptureOptions& parsed, const CommandStreams& s) {
                        // --device is required only when not listing; leaving it out gives status
                        // 2.
                        if (!parsed.list && parsed.device.empty()) {
                            s.err << "lumivex-cli: capture: --device is required\n";
                            return 2;
                        }
                        return run_capture(parsed, s.out, s.err);
                    });
}

// Runs during static initialisation, registering capture with its help text and set_up.
[[maybe_unused]] const bool registered = register_command(
    {"capture", 120,
     "Record bursts from a Linux IR device (/dev/lirc*) or a logic analyzer's channel (through "
     "sigrok-cli): a level line each, with the carrier where it is measured, or an exchange "
     "format (--to).",
     set_up});

}  // namespace

}  // namespace lumivex
