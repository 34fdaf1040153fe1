// Signal → Send...: sends the current channel, a learned key of the tester or
// a signal generated from a protocol and its fields through a device that can
// send, with a carrier, a duty cycle and a number of repeats. The carrier
// starts as the one measured with the signal where known, else the
// protocol's, else 38 kHz; the duty cycle at 33 %.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "core/capture/capture_source.h"
#include "core/capture/channel_store.h"
#include "core/text/words.h"
#include "ui/analyser/source_link.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumivex {

class SignalExchange;
class TForm1;

class SendWindow : public QWidget {
    Q_OBJECT
  public:
    SendWindow(SourceLink& link, SignalExchange& exchange, ChannelStore& store,
               const TForm1& tester, const UiLanguage& language);

    // Lists the devices and keys again, sets the carrier for the signal
    // chosen, and shows the window.
    void open();
    // The request the fields describe; the reason in words when they
    // describe none (the window shows it).
    std::optional<SendRequest> request();
    // Sends the request through the device chosen; the outcome in StatusLabel.
    void send();
    void apply_language(Language language);

    enum What { Channel = 0, LearnedKey = 1, Generated = 2 };

    QComboBox* DeviceBox = nullptr;
    QComboBox* WhatBox = nullptr;
    QComboBox* KeyBox = nullptr;  // learned keys, "3 VOL+"
    QLineEdit* ProtocolEdit = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QLineEdit* CommandEdit = nullptr;
    QLineEdit* CarrierEdit = nullptr;  // Hz
    QSpinBox* DutySpin = nullptr;      // %
    QSpinBox* RepeatsSpin = nullptr;
    QPushButton* SendButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* StatusLabel = nullptr;

  private:
    struct Levels {
        std::vector<double> durations_us;  // high first, ending high
        std::size_t repeat_from = 0;
        bool repeats_included = false;  // a generated signal holds its repeats
        std::optional<double> carrier_hz;
    };
    std::optional<Levels> chosen_levels(std::string& why);
    void set_default_carrier();
    void show_status(const std::string& text);

    SourceLink& link_;
    SignalExchange& exchange_;
    ChannelStore& store_;
    const TForm1& tester_;
    const UiLanguage& language_;
    std::vector<SourceEntry> senders_;
    std::vector<int> keys_;  // the key number of each KeyBox entry
    std::vector<QLabel*> captions_;
};

}  // namespace lumivex
