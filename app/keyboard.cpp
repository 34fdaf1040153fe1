/*
 * Adds key shortcuts to the tester and line windows. Each QShortcut is created as a child of its
 * window and runs its function when activated.
 */
#include "app/keyboard.h"

#include <QShortcut>

#include "core/tester/key_table.h"
#include "ui/tester/line_window.h"
#include "ui/tester/tester_form.h"

namespace lumivex {

namespace {

void add_key(QWidget* window, const QKeySequence& keys, const std::function<void()>& run) {
    auto* shortcut = new QShortcut(keys, window);
    QObject::connect(shortcut, &QShortcut::activated, window, [run] { run(); });
}

}  // namespace

void add_tester_keys(TForm1& tester) {
    const auto step = [&tester](int by) {
        const int from = tester.selected_key();
        // The selection wraps around. For example, from = kKeyCount with by = 1 gives kKeyCount %
        // kKeyCount + 1 = 1, and from = 1 with by = -1 gives (kKeyCount − 1) % kKeyCount + 1 =
        // kKeyCount. A selection outside 1..kKeyCount starts at the first key going forward and at
        // the last key going back.
        const int to = from < 1 || from > kKeyCount ? (by > 0 ? 1 : kKeyCount)
                                                    : (from - 1 + by + kKeyCount) % kKeyCount + 1;
        tester.PanelClick(to);
        tester.edit_key_name();
    };
    add_key(&tester, QKeySequence(Qt::CTRL | Qt::Key_PageDown), [step] { step(1); });
    add_key(&tester, QKeySequence(Qt::CTRL | Qt::Key_PageUp), [step] { step(-1); });
}

void add_line_keys(LineWindow& line) {
    const auto unit_done = [&line] { line.unit_done_key(); };
    add_key(&line, QKeySequence(Qt::CTRL | Qt::Key_Return), unit_done);
    // The keypad Enter key reports KeypadModifier, so Ctrl+Enter from the keypad needs its own key
    // sequence.
    add_key(&line,
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)),
            unit_done);
}

}  // namespace lumivex
