/*
 * Sends each user warning to a modal QMessageBox or, while a MessageCollector lives, into the
 * newest collector's list; nested collectors form a stack through one file-level pointer.
 */
#include "widgets/message_box.h"

#include <QMessageBox>

namespace lumivex {

namespace {

MessageCollector* current_collector = nullptr;

}  // namespace

MessageCollector::MessageCollector() : previous_(current_collector) {
    current_collector = this;
}

MessageCollector::~MessageCollector() {
    // Collectors must be destroyed in reverse order of creation, since each restores the collector
    // current when it was built.
    current_collector = previous_;
}

void show_message(QWidget* parent, const QString& text) {
    if (current_collector != nullptr) {
        current_collector->messages_ << text;
        return;
    }
    QMessageBox::warning(parent, QStringLiteral("Lumivex"), text);
}

}  // namespace lumivex
