// The main window's language commands and the caption switch of all windows.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

#include "app/main_form.h"
#include "app/qt_text.h"
#include "i18n/about_form.h"
#include "i18n/language_table.h"
#include "tester/tester_form.h"

namespace lumivex {

namespace {

// Sets one caption. An empty control name means the window's title; otherwise the named child gets
// the text in the way its kind takes it.
void set_caption(QWidget* window, std::string_view control, const QString& text) {
    // A window that does not exist yet is skipped.
    if (window == nullptr)
        return;
    if (control.empty()) {
        window->setWindowTitle(text);
        return;
    }
    QWidget* widget = window->findChild<QWidget*>(qs(control));
    // A name that matches no child gives null, and any widget other than a label, button or group
    // box is left as it is.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    }
}

}  // namespace

void TmainForm::English1Click() {
    set_active_menu(MainMenu2);
    language_.ui_english = 1;
    setWindowTitle(qs(kMainCaption.en));
    // The channel label is translated from its current text, not reset, so the channel it shows is
    // kept.
    Label16->setText(qs(translate_channel_label(to_std(Label16->text()), Language::English)));
    Label3->setText(qs(kCoefficientCaption.en));
    // Runs after ui_english is set, because language_set reads the language from language_.
    language_set();
}

void TmainForm::MenuItem22Click() {
    set_active_menu(MainMenu1);
    language_.ui_english = 0;
    setWindowTitle(qs(kMainCaption.zh));
    Label3->setText(qs(kCoefficientCaption.zh));
    Label16->setText(qs(translate_channel_label(to_std(Label16->text()), Language::Chinese)));
    language_set();
}

void TmainForm::language_set() {
    const Language lang = language_.language();
    for (const CaptionRow& row : language_rows()) {
        // Any row that names neither mainForm nor Form1 goes to form2_.
        QWidget* window = row.window == "mainForm" ? static_cast<QWidget*>(this)
                          : row.window == "Form1"  ? static_cast<QWidget*>(form1_)
                                                   : static_cast<QWidget*>(form2_);
        set_caption(window, row.control, qs(row.text.in(lang)));
    }
}

}  // namespace lumivex
