// Signal → Generate...: a window that makes the signal a remote of a protocol
// sends (address and command, or an air conditioner's state; repeats) and
// puts it into a chosen channel as an imported signal goes there, so that a
// capture can be compared with what a remote should send. While the tester
// learns or tests, it takes the generated signal as a remote's: a key can be
// learned from a generated signal instead of a reference remote.
#pragma once

#include <QWidget>
#include <vector>

#include "core/text/words.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lumivex {

class SignalExchange;

class GenerateWindow : public QWidget {
    Q_OBJECT
  public:
    GenerateWindow(QWidget* main_window, SignalExchange& exchange, const UiLanguage& language);

    void open();
    // Generates the signal the controls give and puts it into the chosen
    // channel; false with a message when it cannot be made.
    bool generate();
    void apply_language(Language language);

    QComboBox* protocol() const { return protocol_; }
    QLineEdit* address() const { return address_; }
    QLineEdit* command() const { return command_; }
    QLineEdit* state() const { return state_; }
    QSpinBox* repeats() const { return repeats_; }
    QComboBox* channel() const { return channel_; }
    QPushButton* generate_button() const { return generate_; }
    QLabel* message() const { return message_; }

  private:
    void protocol_chosen();

    SignalExchange& exchange_;
    const UiLanguage& language_;
    QComboBox* protocol_;
    QLineEdit* address_;
    QLineEdit* command_;
    QLineEdit* state_;
    QSpinBox* repeats_;
    QComboBox* channel_;
    QPushButton* generate_;
    QLabel* keys_;
    QLabel* note_;
    QLabel* message_;
    std::vector<QLabel*> captions_;
};

}  // namespace lumivex
