// Messages to the user that are not part of a window: a warning box. Tests
// collect the messages instead of showing boxes.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace lumivex {

// Shows `text` in a modal warning box (or records it while collecting).
void show_message(QWidget* parent, const QString& text);

// The same without waiting: the box opens once the message loop runs and
// does not block it (start-up messages, so that nothing waits on them).
void show_message_later(QWidget* parent, const QString& text);

// Asks `question` in a modal box with Yes and No (No the default); true for
// Yes. While collecting, the question is recorded and answered by the
// collector.
bool ask_question(QWidget* parent, const QString& question);

// While a MessageCollector lives, messages are recorded, not shown, and
// questions get the answer set here (No unless told).
class MessageCollector {
  public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    const QStringList& messages() const { return messages_; }
    void clear() { messages_.clear(); }
    void answer(bool yes) { answer_ = yes; }

  private:
    friend void show_message(QWidget* parent, const QString& text);
    friend void show_message_later(QWidget* parent, const QString& text);
    friend bool ask_question(QWidget* parent, const QString& question);
    QStringList messages_;
    bool answer_ = false;
    MessageCollector* previous_;
};

}  // namespace lumivex
