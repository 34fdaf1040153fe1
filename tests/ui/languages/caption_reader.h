// The caption a language table row names, read back from its window or control.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "app/main_form.h"
#include "app/program.h"
#include "core/languages/language_table.h"
#include "ui/languages/about_form.h"
#include "ui/tester/tester_form.h"
#include "ui/widgets/qt_text.h"

namespace lumivex::test {

// Any window name other than "mainForm" or "Form1" gives Form2.
inline QWidget* caption_window(Program& program, std::string_view name) {
    if (name == "mainForm")
        return program.mainForm.get();
    if (name == "Form1")
        return program.Form1.get();
    return program.Form2.get();
}

// An empty control name means the window title. Otherwise a label or button gives its text and a
// group box its title. A missing control or any other type gives "<no control …>" with the name,
// so the comparison fails visibly.
inline QString read_caption(Program& program, const CaptionRow& row) {
    QWidget* w = caption_window(program, row.window);
    if (row.control.empty())
        return w->windowTitle();
    QWidget* control = w->findChild<QWidget*>(qs(row.control));
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return QStringLiteral("<no control %1>").arg(qs(row.control));
}

}  // namespace lumivex::test
