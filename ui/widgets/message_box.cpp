/*
 * Routes warnings and yes/no questions either to Qt message boxes or, while a MessageCollector
 * exists, into that collector's list. Collectors stack: each constructor saves the current one and
 * installs itself, and its destructor puts the saved one back, so collectors must be destroyed in
 * reverse order of creation. All three functions check the newest collector first and return early
 * when there is one.
 */
#include "ui/widgets/message_box.h"

#include <QMessageBox>
#include <QTimer>

namespace lumivex {

namespace {

// The newest living collector, or null when messages go to real boxes.
MessageCollector* current_collector = nullptr;

}  // namespace

MessageCollector::MessageCollector() : previous_(current_collector) {
    current_collector = this;
}

MessageCollector::~MessageCollector() {
    current_collector = previous_;
}

void show_message(QWidget* parent, const QString& text) {
    if (current_collector != nullptr) {
        current_collector->messages_ << text;
        return;
    }
    QMessageBox::warning(parent, QStringLiteral("Lumivex"), text);
}

void show_message_later(QWidget* parent, const QString& text) {
    if (current_collector != nullptr) {
        current_collector->messages_ << text;
        return;
    }
    // A zero-delay timer defers the box until the event loop runs. With parent as the context, the
    // call is dropped if parent is destroyed first.
    QTimer::singleShot(0, parent, [parent, text] {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Lumivex"), text,
                                    QMessageBox::Ok, parent);
        // open() shows the box without blocking, and WA_DeleteOnClose frees it once it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

bool ask_question(QWidget* parent, const QString& question) {
    if (current_collector != nullptr) {
        current_collector->messages_ << question;
        // False (No) unless the collector was given another answer.
        return current_collector->answer_;
    }
    return QMessageBox::question(parent, QStringLiteral("Lumivex"), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace lumivex
