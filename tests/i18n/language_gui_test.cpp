#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "app/qt_text.h"
#include "i18n/about_form.h"
#include "i18n/language_table.h"
#include "tester/tester_form.h"
#include "tests/gui_support.h"

namespace lumivex {
namespace {

class Language_ : public test::ProgramTest {
  protected:
    QWidget* window(std::string_view name) {
        if (name == "mainForm") return program->mainForm.get();
        if (name == "Form1") return program->Form1.get();
        return program->Form2.get();
    }
    // The caption a table row sets, read back from its control.
    QString caption(const CaptionRow& row) {
        QWidget* w = window(row.window);
        if (row.control.empty()) return w->windowTitle();
        QWidget* control = w->findChild<QWidget*>(qs(row.control));
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
        if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
        return QStringLiteral("<no control %1>").arg(qs(row.control));
    }
    void expect_all_captions(Language lang) {
        for (const CaptionRow& row : language_rows()) {
            EXPECT_EQ(caption(row), qs(row.text.in(lang)))
                << row.window << "." << row.control;
        }
    }
};

TEST_F(Language_, EveryCaptionOfTheTableFollowsTheSwitchBothWays) {
    finish_startup();
    expect_all_captions(Language::English);
    trigger("MenuItem22");
    expect_all_captions(Language::Chinese);
    EXPECT_EQ(main_form().active_menu(), main_form().MainMenu1);
    trigger("English1");
    expect_all_captions(Language::English);
    EXPECT_EQ(main_form().active_menu(), main_form().MainMenu2);
    trigger("MenuItem22");
    expect_all_captions(Language::Chinese);
}

TEST_F(Language_, ChannelLabelIsTranslatedForTheSameChannelAndMessagesKeepTheirLanguage) {
    finish_startup();
    main_form().Label16->setText(QStringLiteral("select channel 3"));
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("显示通道 3"));
    trigger("English1");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("select channel 3"));

    main_form().Label16->setText(QStringLiteral("Wave data is error!"));
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("Wave data is error!"));
}

TEST_F(Language_, ChineseOnTheChineseBarDoesNothing) {
    finish_startup();
    trigger("MenuItem22");
    main_form().Label16->setText(QStringLiteral("显示通道 2"));
    main_form().setWindowTitle(QStringLiteral("changed"));
    trigger("N8");
    EXPECT_EQ(program->language.ui_english, 0);
    EXPECT_EQ(main_form().windowTitle(), QStringLiteral("changed"));
    EXPECT_EQ(main_form().Label16->text(), QStringLiteral("显示通道 2"));
}

TEST_F(Language_, MemoTextKeepsTheLanguageItWasWrittenIn) {
    finish_startup();
    const std::vector<double> levels{9000, 4500, 560, 1690, 560, 40000};
    capture(levels);
    const QString before = main_form().Memo1->toPlainText();
    trigger("MenuItem22");
    EXPECT_EQ(main_form().Memo1->toPlainText(), before);
}

}  // namespace
}  // namespace lumivex
