// Lines written to a memo one after another and laid out once, when the
// batch ends. Without it the memo lays a line out again with every line
// added after it, and a channel's bit line runs to some 170 characters.
#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace lumivex {

class MemoBatch {
  public:
    explicit MemoBatch(QPlainTextEdit* memo) : cursor_(memo->document()) {
        cursor_.beginEditBlock();
    }
    ~MemoBatch() { cursor_.endEditBlock(); }
    MemoBatch(const MemoBatch&) = delete;
    MemoBatch& operator=(const MemoBatch&) = delete;

  private:
    QTextCursor cursor_;
};

}  // namespace lumivex
