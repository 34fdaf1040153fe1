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

// While a MessageCollector lives, messages are recorded, not shown.
class MessageCollector {
  public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    const QStringList& messages() const { return messages_; }
    void clear() { messages_.clear(); }

  private:
    friend void show_message(QWidget* parent, const QString& text);
    friend void show_message_later(QWidget* parent, const QString& text);
    QStringList messages_;
    MessageCollector* previous_;
};

}  // namespace lumivex
