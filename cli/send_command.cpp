/*
 * Implements send. run_send checks that exactly one source is given and that the options suit it,
 * then builds a SendRequest either from a signal read out of FILE or from a protocol's generator,
 * and hands it to a LircSender on the device. Both builders return either the request or an exit
 * status, after printing their own message, so run_send only passes the status on. The sending
 * backend is the kernel's unless the options supply one.
 */
#include "cli/send_command.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <variant>

#include "adapters/lirc/kernel_lirc_backend.h"
#include "adapters/lirc/lirc_capture.h"
#include "cli/command_registry.h"
#include "cli/convert_command.h"
#include "cli/device_command_support.h"
#include "core/formats/format_table.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/generate.h"
#include "core/text/text.h"
#include "core/text/text_file.h"

namespace lumivex {

namespace {

// Usage errors give exit status 2; file and device failures give 1.
int usage(std::ostream& err, const std::string& message) {
    err << "lumivex-cli: " << message << "\n";
    return 2;
}

// The one readable format whose files end in the file's suffix.
const FormatEntry* format_by_suffix(const std::string& file) {
    // The extension includes its dot ("remote.ir" gives ".ir"); a file without one gives an empty
    // suffix, which matches no format.
    const std::string suffix = std::filesystem::path(file).extension().string();
    const FormatEntry* found = nullptr;
    for (const FormatEntry& entry : format_entries()) {
        if (entry.read == nullptr || suffix.empty() || entry.file_suffix != suffix)
            continue;
        // A suffix shared by more than one readable format is not guessed at; null makes the
        // caller ask for --from.
        if (found != nullptr)
            return nullptr;  // .txt: several formats
        found = &entry;
    }
    return found;
}

// The request for FILE's signal, or the exit status of a failure.
std::variant<SendRequest, int> request_from_file(const SendOptions& options, std::ostream& err) {
    // --from, when given, wins over the suffix.
    const FormatEntry* format =
        options.from.empty() ? format_by_suffix(options.file) : find_format(options.from);
    if (format == nullptr) {
        if (options.from.empty())
            return usage(err, "the format of " + shown_excerpt(options.file, 1000) +
                                  " is not known by its name: give --from (formats: " +
                                  convert_format_names() + ")");
        return usage(err, "unknown format \"" + options.from +
                              "\" (formats: " + convert_format_names() + ")");
    }
    // Reached only through --from, since format_by_suffix skips formats that cannot be read, so
    // options.from holds the name here.
    if (format->read == nullptr)
        return usage(err, "\"" + options.from + "\" is written only, not read");
    auto bytes = read_file_bytes(options.file);
    if (!bytes) {
        err << "lumivex-cli: " << describe(bytes.failure()) << "\n";
        return 1;
    }
    // Binary formats get the raw bytes; text formats go through text_from_bytes first.
    const std::string text =
        format->binary ? std::move(bytes).value() : text_from_bytes(std::move(bytes).value());
    const std::string source = shown_excerpt(options.file, 1000) + ": ";
    auto read = read_signals(*format, text, protocols::format_hooks());
    if (!read) {
        err << "lumivex-cli: " << source << describe(read.failure()) << "\n";
        return 1;
    }
    const Signal* chosen = nullptr;
    // Without --name the first signal is taken; with one, the first signal of that name, so later
    // duplicates are never sent.
    for (const Signal& signal : read.value()) {
        if (!options.name || signal.name == *options.name) {
            chosen = &signal;
            break;
        }
    }
    if (chosen == nullptr) {
        err << "lumivex-cli: " << source << "no signal named \"" << shown_excerpt(*options.name)
            << "\"\n";
        return 1;
    }
    // A signal with no durations is refused here rather than handed to the device.
    if (chosen->durations_us.empty()) {
        err << "lumivex-cli: " << source << "the signal has no levels to send\n";
        return 1;
    }
    SendRequest request;
    request.durations_us = chosen->durations_us;
    // When the file gives none, the carrier defaults to 38000 Hz, the duty cycle to 0.33, and
    // repeat_from to 0.
    request.carrier_hz = chosen->carrier_hz.value_or(38000);
    request.duty_cycle = chosen->duty_cycle.value_or(0.33);
    request.repeat_from = chosen->repeat_from.value_or(0);
    request.repeats = options.repeats;
    return request;
}

std::variant<SendRequest, int> request_from_protocol(const SendOptions& options,
                                                     std::ostream& err) {
    // Only the fields given on the command line are set; the generator decides what happens to the
    // rest.
    protocols::FieldValues fields;
    if (options.address)
        fields.set(protocols::kAddress, *options.address);
    if (options.command)
        fields.set(protocols::kCommand, *options.command);
    // The repeats go to the generator, which builds them into the levels, so request.repeats keeps
    // its default below.
    auto generated = protocols::generate_signal(options.protocol, fields, options.repeats);
    if (!generated) {
        err << "lumivex-cli: " << protocols::describe(generated.failure()) << "\n";
        return 1;
    }
    SendRequest request;
    request.durations_us = generated->durations_us;
    // Duty cycle and repeat_from keep SendRequest's defaults; the generator supplies only levels
    // and carrier.
    request.carrier_hz = generated->carrier_hz;
    return request;  // the repeats are in the levels, as the protocol makes them
}

}  // namespace

int run_send(const SendOptions& options, std::ostream& out, std::ostream& err) {
    (void)out;
    // Both empty or both given is the same usage error: exactly one source is required.
    if (options.file.empty() == options.protocol.empty())
        return usage(err, "send takes a FILE or --protocol, one of them");
    if (options.file.empty() && (!options.from.empty() || options.name))
        return usage(err, "--from and --name choose a signal of FILE");
    if (!options.file.empty() && (options.address || options.command))
        return usage(err, "--address and --command go with --protocol");
    auto made = options.file.empty() ? request_from_protocol(options, err)
                                     : request_from_file(options, err);
    // An int means the builder failed and has already printed why.
    if (const int* status = std::get_if<int>(&made))
        return *status;
    LircBackend& backend = options.backend ? *options.backend : kernel_lirc_backend();
    // send returns an error only on failure; device_failed reports it against the device name and
    // gives the exit status.
    if (auto error = LircSender(backend, options.device).send(std::get<SendRequest>(made)))
        return device_failed(err, options.device, *error);
    return 0;
}

namespace {

void set_up(CLI::App& command, CommandRun& chosen) {
    auto options = std::make_shared<SendOptions>();
    command.add_option("--device", options->device, "a Linux IR device (/dev/lirc0)")
        ->required()
        ->option_text("DEV");
    command.add_option("FILE", options->file, "signals in an exchange format");
    command.add_option("--from", options->from, "FILE's format (by its suffix when not given)")
        ->option_text("FORMAT");
    command
        .add_option("--name", options->name, "the signal of FILE sent (the first when not given)")
        ->option_text("KEY");
    command.add_option("--protocol", options->protocol, "send a protocol's signal instead")
        ->option_text("P");
    command.add_option("--address", options->address, "the address (0x... for hex)");
    command.add_option("--command", options->command, "the command");
    command
        .add_option("--repeat", options->repeats,
                    "repeats after the first (a FILE's repeat part, a protocol's repeat frames)")
        ->check(CLI::Range(0, protocols::kMostRepeats))
        ->option_text("N");
    // The footer lists the same format names the error messages offer.
    command.footer("Formats: " + convert_format_names() + ".");
    run_when_parsed(command, chosen, options,
                    [](const SendOptions& parsed, const CommandStreams& s) {
                        return run_send(parsed, s.out, s.err);
                    });
}

[[maybe_unused]] const bool registered = register_command(
    {"send", 130,
     "Send a signal through a Linux IR device (/dev/lirc*): a signal of FILE, or a protocol's "
     "signal (--protocol).",
     set_up});

}  // namespace

}  // namespace lumivex
