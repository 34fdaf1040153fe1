/*
 * Sends levels through a sender device opened from SourceLink. The levels come from one of three
 * sources: the store's current channel, a learned key of the tester, or a signal generated from
 * protocol, address and command. open lists the devices able to send and the learned keys; send
 * and chosen_levels index the senders_ and keys_ vectors it fills, row for row. chosen_levels
 * resolves the selection into levels and a nominal carrier. set_default_carrier uses it to prefill
 * the carrier field, and request combines it with the carrier, duty and repeat fields into a
 * SendRequest. Each failure ends as text in StatusLabel.
 */
#include "ui/exchange/send_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <string>

#include "core/protocols/format_hooks.h"
#include "core/protocols/generate.h"
#include "core/protocols/identify.h"
#include "core/tester/channel_signals.h"
#include "core/words/source_texts.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Carrier offered when neither the exchange nor protocol identification gives one.
constexpr double kFallbackCarrierHz = 38000;
constexpr int kDefaultDutyPercent = 33;

// Levels as a sender takes them: high first, ending high (a channel's and a
// key's closing low dropped).
std::vector<double> ending_high(std::span<const double> levels) {
    // An even count means the list ends on a low, which is dropped. Four levels become three, five
    // stay five, and an empty list stays empty.
    std::vector<double> out(levels.begin(), levels.end());
    if (out.size() % 2 == 0 && !out.empty())
        out.pop_back();
    return out;
}

// The carrier of the protocol the levels are sent in; none when unknown.
std::optional<double> nominal_carrier(std::span<const double> levels) {
    // Only an identified key frame yields a carrier, taken from its protocol.
    const protocols::Identification id = protocols::identify(levels);
    if (const protocols::IdentifiedFrame* frame = id.key_frame())
        return protocols::protocol_carrier_hz(frame->protocol);
    return std::nullopt;
}

// "16", "0x10": a field's value; none when it is not a number.
std::optional<std::uint32_t> field_value(const QString& text) {
    // Hex needs 0x or 0X plus at least one digit, and the whole trimmed text must be consumed. So
    // "12a" fails, and "0x" alone fails because only its 0 is read. Empty text and values beyond
    // 32 bits also give nullopt.
    const std::string s = to_std(text.trimmed());
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const char* first = s.data() + (hex ? 2 : 0);
    const char* last = s.data() + s.size();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (s.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

}  // namespace

SendWindow::SendWindow(SourceLink& link, SignalExchange& exchange, ChannelStore& store,
                       const TForm1& tester, const UiLanguage& language)
    : link_(link), exchange_(exchange), store_(store), tester_(tester), language_(language) {
    setObjectName(QStringLiteral("SendWindow"));
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    DeviceBox = new QComboBox(this);
    WhatBox = new QComboBox(this);
    KeyBox = new QComboBox(this);
    // Defaults for the generated source: protocol NEC, address 0, command 0.
    ProtocolEdit = new QLineEdit(QStringLiteral("NEC"), this);
    AddressEdit = new QLineEdit(QStringLiteral("0"), this);
    CommandEdit = new QLineEdit(QStringLiteral("0"), this);
    CarrierEdit = new QLineEdit(this);
    DutySpin = new QSpinBox(this);
    // Duty cycle in whole percent, 1 to 99.
    DutySpin->setRange(1, 99);
    DutySpin->setValue(kDefaultDutyPercent);
    RepeatsSpin = new QSpinBox(this);
    RepeatsSpin->setRange(0, protocols::kMostRepeats);
    SendButton = new QPushButton(this);
    CloseButton = new QPushButton(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);
    named(DeviceBox, "DeviceBox");
    named(WhatBox, "WhatBox");
    named(KeyBox, "KeyBox");
    named(ProtocolEdit, "ProtocolEdit");
    named(AddressEdit, "AddressEdit");
    named(CommandEdit, "CommandEdit");
    named(CarrierEdit, "CarrierEdit");
    named(DutySpin, "DutySpin");
    named(RepeatsSpin, "RepeatsSpin");
    named(SendButton, "SendButton");
    named(CloseButton, "CloseButton");
    named(StatusLabel, "StatusLabel");
    // Three placeholder items, whose positions are the Channel, LearnedKey and Generated indices
    // used by apply_language and chosen_levels.
    WhatBox->addItems({QString(), QString(), QString()});

    auto* form = new QFormLayout;
    // This order must match the words array in apply_language, which pairs captions by index.
    for (QWidget* field :
         std::initializer_list<QWidget*>{DeviceBox, WhatBox, KeyBox, ProtocolEdit, AddressEdit,
                                         CommandEdit, CarrierEdit, DutySpin, RepeatsSpin}) {
        auto* caption = new QLabel(this);
        captions_.push_back(caption);
        form->addRow(caption, field);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SendButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(StatusLabel);
    layout->addLayout(buttons);

    connect(SendButton, &QPushButton::clicked, this, [this] { send(); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // Each change of source, key or protocol proposes that source's carrier again, overwriting any
    // typed value.
    connect(WhatBox, &QComboBox::currentIndexChanged, this, [this] { set_default_carrier(); });
    connect(KeyBox, &QComboBox::currentIndexChanged, this, [this] { set_default_carrier(); });
    connect(ProtocolEdit, &QLineEdit::editingFinished, this, [this] { set_default_carrier(); });
    apply_language(language_.language());
}

void SendWindow::apply_language(Language language) {
    setWindowTitle(qs(kSendTitle.in(language)));
    const Wording* words[] = {&kSendDevice,   &kSendWhat,    &kSendLearnedKey,
                              &kSendProtocol, &kSendAddress, &kSendCommand,
                              &kSendCarrier,  &kSendDuty,    &kSendRepeats};
    for (std::size_t i = 0; i < captions_.size(); ++i)
        captions_[i]->setText(qs(words[i]->in(language)));
    WhatBox->setItemText(Channel, qs(kSendChannel.in(language)));
    WhatBox->setItemText(LearnedKey, qs(kSendLearnedKey.in(language)));
    WhatBox->setItemText(Generated, qs(kSendGenerated.in(language)));
    SendButton->setText(qs(kSendButton.in(language)));
    CloseButton->setText(qs(kSendClose.in(language)));
}

void SendWindow::open() {
    // Rebuilds the device list. Each entry able to send is moved into senders_, so its index
    // matches its DeviceBox row.
    senders_.clear();
    DeviceBox->clear();
    for (SourceEntry& entry : link_.entries()) {
        if (!entry.device.can_send)
            continue;
        DeviceBox->addItem(qs(entry.device.label));
        senders_.push_back(std::move(entry));
    }
    // KeyBox signals stay blocked while it is cleared and refilled, so set_default_carrier is not
    // called for each item; it runs once below.
    const QSignalBlocker quiet(KeyBox);
    KeyBox->clear();
    keys_.clear();
    const KeyTable& table = tester_.learned_keys();
    for (int k = 1; k <= kKeyCount; ++k) {
        const Key& key = table.key(k);
        if (key.key_learned != 1)
            continue;
        KeyBox->addItem(QStringLiteral("%1 %2").arg(k).arg(qs(key.name)));
        // keys_ maps each KeyBox row to its key number.
        keys_.push_back(k);
    }
    StatusLabel->setText(senders_.empty() ? qs(kSendNoSender.in(language_.language())) : QString());
    set_default_carrier();
    show();
    raise();
}

// Resolves the WhatBox choice into levels and a carrier. On failure it returns nullopt and sets
// why to the text to show.
std::optional<SendWindow::Levels> SendWindow::chosen_levels(std::string& why) {
    const Language language = language_.language();
    Levels levels;
    switch (WhatBox->currentIndex()) {
        case Channel: {
            // Uses the store's current channel; no box chooses it.
            const int ch = store_.current_channel;
            const std::optional<Signal> signal = channel_signal(store_, ch);
            if (!signal) {
                why = fill_in(kSendNothing.in(language), {to_std(WhatBox->currentText())});
                return std::nullopt;
            }
            levels.durations_us = ending_high(signal->durations_us);
            // The carrier recorded by the exchange for the channel comes first, then the
            // identified protocol's carrier; otherwise it stays empty.
            levels.carrier_hz = exchange_.channel_carrier(ch);
            if (!levels.carrier_hz)
                levels.carrier_hz = nominal_carrier(signal->durations_us);
            return levels;
        }
        case LearnedKey: {
            const int row = KeyBox->currentIndex();
            // An empty KeyBox gives row -1, which is reported as nothing to send.
            if (row < 0 || static_cast<std::size_t>(row) >= keys_.size()) {
                why = fill_in(kSendNothing.in(language), {to_std(WhatBox->currentText())});
                return std::nullopt;
            }
            const Key& key = tester_.learned_keys().key(keys_[static_cast<std::size_t>(row)]);
            levels.durations_us = ending_high(key.levels());
            levels.carrier_hz = nominal_carrier(key.levels());
            return levels;
        }
        default: {
            const std::string protocol = to_std(ProtocolEdit->text().trimmed());
            const std::optional<std::uint32_t> address = field_value(AddressEdit->text());
            const std::optional<std::uint32_t> command = field_value(CommandEdit->text());
            // Reports a single bad field, the address first when both are bad.
            if (!address || !command) {
                const bool bad_address = !address;
                why = fill_in(kSendBadNumber.in(language),
                              {to_std((bad_address ? AddressEdit : CommandEdit)->text()),
                               (bad_address ? kSendAddress : kSendCommand).in(language)});
                return std::nullopt;
            }
            protocols::FieldValues fields;
            fields.set(protocols::kAddress, *address);
            fields.set(protocols::kCommand, *command);
            const auto generated =
                protocols::generate_signal(protocol, fields, RepeatsSpin->value());
            if (!generated) {
                why =
                    fill_in(kSendNothing.in(language), {protocols::describe(generated.failure())});
                return std::nullopt;
            }
            levels.durations_us = generated->durations_us;
            levels.repeat_from = generated->repeat_from;
            // Marks the repeats as already inside the durations, so request asks the sender for no
            // extra repeats.
            levels.repeats_included = true;
            // Uses the generator's carrier when positive, otherwise the protocol's nominal one.
            levels.carrier_hz = generated->carrier_hz > 0
                                    ? generated->carrier_hz
                                    : protocols::protocol_carrier_hz(protocol);
            return levels;
        }
    }
}

void SendWindow::set_default_carrier() {
    std::string why;
    const std::optional<Levels> levels = chosen_levels(why);
    // Falls back to 38000 Hz both when the choice fails and when no carrier is known. The value is
    // shown rounded to whole hertz, so 36700.4 shows as 36700.
    const double carrier = levels && levels->carrier_hz ? *levels->carrier_hz : kFallbackCarrierHz;
    CarrierEdit->setText(QString::number(std::lround(carrier)));
}

std::optional<SendRequest> SendWindow::request() {
    const Language language = language_.language();
    std::string why;
    std::optional<Levels> levels = chosen_levels(why);
    if (!levels) {
        show_status(why);
        return std::nullopt;
    }
    bool ok = false;
    const double carrier = CarrierEdit->text().trimmed().toDouble(&ok);
    // The carrier must parse, be above 0 and be at most 1 MHz.
    if (!ok || carrier <= 0 || carrier > 1e6) {
        show_status(fill_in(kSendBadNumber.in(language),
                            {to_std(CarrierEdit->text()), kSendCarrier.in(language)}));
        return std::nullopt;
    }
    SendRequest request;
    request.durations_us = std::move(levels->durations_us);
    request.carrier_hz = carrier;
    // Percent turned into a fraction: 33 becomes 0.33.
    request.duty_cycle = DutySpin->value() / 100.0;
    request.repeat_from = levels->repeat_from;
    // A generated signal holds the repeats its protocol sends; other levels
    // are sent again whole.
    request.repeats = levels->repeats_included ? 0 : RepeatsSpin->value();
    return request;
}

void SendWindow::send() {
    const Language language = language_.language();
    const int row = DeviceBox->currentIndex();
    // No listed device, or none chosen, refuses before any levels are built.
    if (row < 0 || static_cast<std::size_t>(row) >= senders_.size()) {
        show_status(std::string(kSendNoSender.in(language)));
        return;
    }
    const std::optional<SendRequest> wanted = request();
    if (!wanted)
        return;
    const SourceEntry& entry = senders_[static_cast<std::size_t>(row)];
    // A sender that cannot be opened is reported as NotSupported.
    std::unique_ptr<SignalSender> sender = link_.open_sender(entry);
    std::optional<SourceError> failed =
        sender == nullptr ? std::optional(SourceError{SourceError::Kind::NotSupported, 0, {}})
                          : sender->send(*wanted);
    if (failed) {
        show_status(describe_source_error(*failed, entry.device.label, language));
        return;
    }
    // Reports the number of levels, the device label and the repeats box value.
    show_status(fill_in(kSendDone.in(language),
                        {std::to_string(wanted->durations_us.size()), entry.device.label,
                         std::to_string(RepeatsSpin->value())}));
}

void SendWindow::show_status(const std::string& text) {
    StatusLabel->setText(qs(text));
}

}  // namespace lumivex
