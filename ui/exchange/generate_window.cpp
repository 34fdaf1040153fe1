/*
 * Builds a protocol signal from the form and hands it to SignalExchange::put_signal for the chosen
 * channel. Choosing a protocol switches between the address and command fields and the state
 * field, depending on whether aircon_row finds a row for it, and lists that row's state keys.
 * generate parses the enabled fields and calls generate_state_signal or generate_signal. It then
 * reports either the stored signal or the failure in the message label. The captions are kept in
 * field order, which apply_language relies on to pair them with kCaptions.
 */
#include "ui/exchange/generate_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "core/capture/channel_store.h"
#include "core/formats/signal.h"
#include "core/protocols/aircon.h"
#include "core/protocols/generate.h"
#include "core/protocols/generate_texts.h"
#include "ui/exchange/signal_exchange.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Must stay in the order of the fields in the constructor, since apply_language pairs kCaptions[k]
// with captions_[k].
const Wording* const kCaptions[] = {&kGenerateProtocol, &kGenerateAddress, &kGenerateCommand,
                                    &kGenerateState,    &kGenerateRepeats, &kGenerateChannel};

// "0x04" or "4"; nullopt for anything else.
std::optional<std::uint32_t> parse_field(const QString& text) {
    // Hex is read only after a 0x or 0X prefix: "0x1F" and "31" both give 31, while "1F" fails.
    // Empty text, or a value beyond 32 bits, gives nullopt.
    const QString t = text.trimmed();
    bool ok = false;
    const bool hex = t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    const std::uint32_t value = hex ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

GenerateWindow::GenerateWindow(QWidget* main_window, SignalExchange& exchange,
                               const UiLanguage& language)
    : QWidget(main_window, Qt::Window),
      exchange_(exchange),
      language_(language),
      protocol_(new QComboBox(this)),
      address_(new QLineEdit(this)),
      command_(new QLineEdit(this)),
      state_(new QLineEdit(this)),
      repeats_(new QSpinBox(this)),
      channel_(new QComboBox(this)),
      generate_(new QPushButton(this)),
      keys_(new QLabel(this)),
      note_(new QLabel(this)),
      message_(new QLabel(this)) {
    setObjectName(QStringLiteral("GenerateWindow"));
    // Closing this window does not end the application, even if it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    protocol_->setObjectName(QStringLiteral("GenerateProtocol"));
    address_->setObjectName(QStringLiteral("GenerateAddress"));
    command_->setObjectName(QStringLiteral("GenerateCommand"));
    state_->setObjectName(QStringLiteral("GenerateState"));
    repeats_->setObjectName(QStringLiteral("GenerateRepeats"));
    channel_->setObjectName(QStringLiteral("GenerateChannel"));
    generate_->setObjectName(QStringLiteral("GenerateButton"));
    message_->setObjectName(QStringLiteral("GenerateMessage"));
    for (std::string_view name : protocols::generatable_protocols())
        protocol_->addItem(qs(name));
    // Repeats run from 0 to kMostRepeats.
    repeats_->setRange(0, protocols::kMostRepeats);
    for (int ch = 1; ch <= kChannelCount; ++ch)
        channel_->addItem(QString::number(ch), ch);
    keys_->setWordWrap(true);
    note_->setWordWrap(true);
    message_->setWordWrap(true);

    auto* form = new QFormLayout;
    QWidget* fields[] = {protocol_, address_, command_, state_, repeats_, channel_};
    // Each field gets a caption label with the field as its buddy, stored in captions_ in this
    // same order.
    for (QWidget* field : fields) {
        auto* caption = new QLabel(this);
        caption->setBuddy(field);
        captions_.push_back(caption);
        form->addRow(caption, field);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(keys_);
    layout->addWidget(generate_);
    layout->addWidget(message_);
    layout->addWidget(note_);

    // currentIndexChanged fires for programmatic changes too, so the field states follow any
    // change of protocol.
    connect(protocol_, &QComboBox::currentIndexChanged, this, [this] { protocol_chosen(); });
    connect(generate_, &QPushButton::clicked, this, [this] { generate(); });
    apply_language(language_.language());
    protocol_chosen();
}

// Shows the window and brings it to the front, also when it is already open.
void GenerateWindow::open() {
    show();
    raise();
    activateWindow();
}

void GenerateWindow::protocol_chosen() {
    // A protocol with an air-conditioner row takes a state, so only the state field is enabled.
    // Any other protocol takes an address and a command.
    const protocols::AcRow* row = protocols::aircon_row(to_std(protocol_->currentText()));
    address_->setEnabled(row == nullptr);
    command_->setEnabled(row == nullptr);
    state_->setEnabled(row != nullptr);
    std::string keys;
    if (row != nullptr) {
        for (const protocols::AcField& f : row->fields) {
            // HalfDegree fields are skipped, as are keys already found in the list, so a key used
            // by several fields is named once.
            if (f.kind == protocols::AcKind::HalfDegree || keys.find(f.key) != std::string::npos)
                continue;
            if (!keys.empty())
                keys += ", ";
            keys += f.key;
        }
        // The comma-separated keys are filled into the wording. Non-aircon protocols leave the
        // label empty.
        keys = fill_in(kGenerateKeys.in(language_.language()), {keys});
    }
    keys_->setText(qs(keys));
}

bool GenerateWindow::generate() {
    const Language lang = language_.language();
    const std::string protocol = to_std(protocol_->currentText());
    auto refuse = [&](const std::string& text) {
        message_->setText(qs(text));
        return false;
    };
    // Starts as an UnknownProtocol failure. Both branches below replace it.
    Result<protocols::GeneratedSignal, protocols::ProtocolError> made =
        protocols::ProtocolError{protocols::ProtocolError::Code::UnknownProtocol, protocol, {}, {}};
    if (const protocols::AcRow* row = protocols::aircon_row(protocol)) {
        auto state = protocols::parse_state(*row, to_std(state_->text()));
        if (!state)
            return refuse(describe(state.failure(), lang));
        made = protocols::generate_state_signal(*row, state.value(), repeats_->value());
    } else {
        protocols::FieldValues fields;
        for (auto [edit, field] :
             {std::pair{address_, protocols::kAddress}, std::pair{command_, protocols::kCommand}}) {
            // Blank fields are not set in fields, and do not count as bad numbers.
            if (edit->text().trimmed().isEmpty())
                continue;
            const auto value = parse_field(edit->text());
            if (!value)
                return refuse(fill_in(kGenerateBadNumber.in(lang), {to_std(edit->text())}));
            fields.set(field, *value);
        }
        made = protocols::generate_signal(protocol, fields, repeats_->value());
    }
    if (!made)
        return refuse(describe(made.failure(), lang));
    // The generated durations and carrier go out as a Signal named after the protocol.
    Signal signal;
    signal.name = protocol;
    signal.carrier_hz = made.value().carrier_hz;
    signal.durations_us = made.value().durations_us;
    const int channel = channel_->currentData().toInt();
    exchange_.put_signal(signal, channel);
    // Reports the protocol, the channel and the number of durations.
    message_->setText(
        qs(fill_in(kGenerateDone.in(lang), {protocol, std::to_string(channel),
                                            std::to_string(signal.durations_us.size())})));
    return true;
}

// Clears any old message and rebuilds the key list, so no text remains from the former language.
void GenerateWindow::apply_language(Language language) {
    setWindowTitle(qs(kGenerateTitle.in(language)));
    for (std::size_t k = 0; k < captions_.size(); ++k)
        captions_[k]->setText(qs(kCaptions[k]->in(language)));
    generate_->setText(qs(kGenerateButton.in(language)));
    note_->setText(qs(kGenerateTesterNote.in(language)));
    message_->clear();
    protocol_chosen();
}

}  // namespace lumivex
