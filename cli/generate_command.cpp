/*
 * Turns a protocol name and the field values given on the command line into the signal a remote of
 * that protocol sends, printed as a level line or written in an exchange format. set_up binds
 * every option into one shared GenerateOptions and hands it to run_generate once parsing succeeds.
 * run_generate first checks the format and whether fields or a state suit the protocol, then
 * generates, then prints or writes. Exit status is 0 on success; a bad format, a misplaced field
 * or state, or an impossible state key or value gives 2; a failed generation, an unknown protocol
 * or a failed write gives 1.
 */
#include "cli/generate_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <tuple>

#include "cli/command_registry.h"
#include "cli/convert_command.h"
#include "core/capture/level_line.h"
#include "core/formats/format_table.h"
#include "core/protocols/aircon.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/generate.h"

namespace lumivex {

int run_generate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
    protocols::FieldValues fields;
    // Pairs each optional option with its field, so only fields the user gave are set; an absent
    // option leaves its field unset, not zero.
    const std::pair<const std::optional<std::uint32_t>*, protocols::Field> given[] = {
        {&options.address, protocols::kAddress},     {&options.command, protocols::kCommand},
        {&options.toggle, protocols::kToggle},       {&options.subdevice, protocols::kSubdevice},
        {&options.extension, protocols::kExtension},
    };
    for (const auto& [value, field] : given)
        if (value->has_value())
            fields.set(field, **value);
    // format stays null when --to is empty, which later selects the level line; a format found
    // without a write function can be named but not written, so it is refused here.
    const FormatEntry* format = nullptr;
    if (!options.to.empty()) {
        format = find_format(options.to);
        if (format == nullptr) {
            err << "lumivex-cli: unknown format \"" << options.to << "\"\n";
            return 2;
        }
        if (format->write == nullptr) {
            err << "lumivex-cli: \"" << options.to << "\" is read only, not written\n";
            return 2;
        }
    }
    // A protocol with an air conditioner row takes its content from --state, so --address or
    // --command is refused; when both are given the message names --address.
    const protocols::AcRow* aircon = protocols::aircon_row(options.protocol);
    if (aircon != nullptr && (fields.has(protocols::kAddress) || fields.has(protocols::kCommand))) {
        err << "lumivex-cli: "
            << protocols::describe({protocols::ProtocolError::Code::FieldsOfState,
                                    options.protocol,
                                    fields.has(protocols::kAddress) ? "--address" : "--command",
                                    {}})
            << "\n";
        return 2;
    }
    // --state on a protocol without an air conditioner row: a protocol that still has a sending
    // row is a usage error (2); one with no row at all is reported as unknown and exits 1, as a
    // failed generation does.
    if (aircon == nullptr && options.state.has_value()) {
        const bool known = protocols::sending_row(options.protocol) != nullptr;
        err << "lumivex-cli: "
            << protocols::describe({known ? protocols::ProtocolError::Code::NoState
                                          : protocols::ProtocolError::Code::UnknownProtocol,
                                    options.protocol,
                                    {},
                                    {}})
            << "\n";
        return known ? 2 : 1;
    }
    // Invoked at once so both paths give one Result; an absent --state is parsed as an empty
    // string, and parse_state decides whether that is acceptable.
    auto generated = [&]() -> Result<protocols::GeneratedSignal, protocols::ProtocolError> {
        if (aircon == nullptr)
            return protocols::generate_signal(options.protocol, fields, options.repeats);
        auto state = protocols::parse_state(*aircon, options.state.value_or(""));
        if (!state)
            return state.failure();
        return protocols::generate_state_signal(*aircon, state.value(), options.repeats);
    }();
    if (!generated) {
        err << "lumivex-cli: " << protocols::describe(generated.failure()) << "\n";
        // A key or value that could never be right is a usage error, as an
        // unknown option or a malformed number is; a value that does not fit
        // the frame fails like a field that does not fit.
        using Code = protocols::ProtocolError::Code;
        const Code code = generated.failure().code;
        return code == Code::UnknownStateKey || code == Code::BadStateValue ? 2 : 1;
    }
    const protocols::GeneratedSignal& signal = generated.value();
    if (format == nullptr) {
        out << level_line(signal.durations_us) << "\n";
        return 0;
    }
    Signal written;
    written.name = options.name;
    written.carrier_hz = signal.carrier_hz;
    written.durations_us = signal.durations_us;
    // repeat_from is copied only when it indexes into the durations: with 68 durations, a
    // repeat_from of 68 or more leaves written.repeat_from at Signal's default.
    if (signal.repeat_from < signal.durations_us.size())
        written.repeat_from = signal.repeat_from;
    // The format writes a list of signals; this one is a list of one, with the protocols' hooks
    // passed in.
    auto text = format->write({written}, protocols::format_hooks());
    if (!text) {
        err << "lumivex-cli: " << describe(text.failure()) << "\n";
        return 1;
    }
    out << text.value();
    return 0;
}

namespace {

void set_up(CLI::App& generate, CommandRun& chosen) {
    // Held by a shared pointer so the fields CLI11 writes into stay alive for the run callback
    // after set_up returns.
    auto options = std::make_shared<GenerateOptions>();
    generate.add_option("PROTOCOL", options->protocol, "a protocol as identify names it")
        ->required();
    // Each field option is bound to an optional, so it stays empty when its flag is absent;
    // run_generate's has_value test relies on that.
    for (auto [flag, field, what] :
         {std::tuple{"--address", &options->address, "the address (0x... for hex)"},
          std::tuple{"--command", &options->command, "the command"},
          std::tuple{"--toggle", &options->toggle, "the toggle bit"},
          std::tuple{"--subdevice", &options->subdevice, "the subdevice"},
          std::tuple{"--extension", &options->extension, "the extension"}})
        generate.add_option(flag, *field, what);
    generate.add_option("--state", options->state,
                        "an air conditioner's state: key=value,... (power=on,mode=cool,"
                        "temperature=24,fan=auto)");
    // The repeat count is checked at parse time to lie in 0..kMostRepeats, so run_generate never
    // sees one outside it.
    generate
        .add_option("--repeat", options->repeats,
                    "frames sent while the key is held (NEC's family: repeat codes)")
        ->check(CLI::Range(0, protocols::kMostRepeats));
    generate.add_option("--to", options->to, "an exchange format instead of the level line");
    generate.add_option("--name", options->name, "the key's name in the file written");
    generate.footer("Formats: " + convert_format_names() + ".");
    run_when_parsed(generate, chosen, options,
                    [](const GenerateOptions& parsed, const CommandStreams& s) {
                        return run_generate(parsed, s.out, s.err);
                    });
}

[[maybe_unused]] const bool registered = register_command(
    {"generate", 100,
     "Print the signal a remote of PROTOCOL sends for the given fields: its level line, or "
     "the signal in an exchange format (--to).",
     set_up});

}  // namespace

}  // namespace lumivex
