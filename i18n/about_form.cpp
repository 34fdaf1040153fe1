/*
 * Builds the About window as its own fixed-size top-level window with a filled background; closing
 * it does not quit the application, and its caption starts in Chinese.
 */
#include "i18n/about_form.h"

namespace lumivex {

TForm2::TForm2(UiLanguage& language, QWidget* parent)
    : QWidget(parent, Qt::Window), language_(language) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("关于本产品"));
    setFixedSize(642, 639);
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(198, 196, 225));
    setPalette(p);
    setAutoFillBackground(true);
}

}  // namespace lumivex
