/*
 * Builds a signal from a protocol name and the field values given on the command line, then prints
 * it as one level line or, with --to, as the text of an exchange format. The format is looked up
 * and checked for a writer before anything is generated, so a usage error (status 2) is reported
 * ahead of a generation failure (status 1). Only the fields whose options hold a value are set;
 * the rest are left to generate_signal.
 */
#include "cli/cli_generate.h"

#include <ostream>

#include "core/capture/level_line.h"
#include "core/formats/format_table.h"
#include "core/protocols/format_hooks.h"
#include "core/protocols/generate.h"

namespace lumivex {

int run_generate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
    protocols::FieldValues fields;
    // Pairs each optional field option with the field it sets, so one loop can copy over just the
    // fields that were given.
    const std::pair<const std::optional<std::uint32_t>*, protocols::Field> given[] = {
        {&options.address, protocols::kAddress},     {&options.command, protocols::kCommand},
        {&options.toggle, protocols::kToggle},       {&options.subdevice, protocols::kSubdevice},
        {&options.extension, protocols::kExtension},
    };
    for (const auto& [value, field] : given)
        if (value->has_value())
            fields.set(field, **value);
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
    // The repeat count from the options goes straight to the generator; a protocol or field it
    // rejects comes back as a failure, which describe turns into the message.
    auto generated = protocols::generate_signal(options.protocol, fields, options.repeats);
    if (!generated) {
        err << "lumivex-cli: " << protocols::describe(generated.failure()) << "\n";
        return 1;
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
    // repeat_from is copied only when it points inside the durations; for example, with 10
    // durations a repeat_from of 10 or more leaves the written signal's own default.
    if (signal.repeat_from < signal.durations_us.size())
        written.repeat_from = signal.repeat_from;
    // The writer takes a list of signals, here just this one, along with the protocol hooks.
    auto text = format->write({written}, protocols::format_hooks());
    if (!text) {
        err << "lumivex-cli: " << describe(text.failure()) << "\n";
        return 1;
    }
    out << text.value();
    return 0;
}

}  // namespace lumivex
