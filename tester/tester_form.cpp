#include "tester/tester_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

namespace lumivex {

TForm1::TForm1(ChannelStore& store, UiLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), language_(language) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("遥控器量产测试仪--2012"));
    setFixedSize(997, 697);
    // Closing only hides the window; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    for (int percent = 1; percent <= 50; ++percent) {
        ComboBox1->addItem(QString::number(percent) + QLatin1Char('%'));
    }
    ComboBox1->setEditText(QStringLiteral("20%"));
    CheckBox1 = new QCheckBox(QStringLiteral("声音提示"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
}

void TForm1::Timer1Timer() {
    // Learning and judging of the handed-over capture come here.
    Timer1->stop();
}

}  // namespace lumivex
