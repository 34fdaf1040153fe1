// The production tester window.
#pragma once

#include <QWidget>

#include "capture/channel_store.h"
#include "i18n/captions.h"

class QCheckBox;
class QComboBox;
class QTimer;

namespace lumivex {

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    TForm1(ChannelStore& store, UiLanguage& language, QWidget* parent = nullptr);

    QTimer* Timer1 = nullptr;        // capture hand-off, one tick per capture
    QComboBox* ComboBox1 = nullptr;  // pass range
    QCheckBox* CheckBox1 = nullptr;  // sound prompt

    void Timer1Timer();

  private:
    ChannelStore& store_;
    UiLanguage& language_;
};

}  // namespace lumivex
