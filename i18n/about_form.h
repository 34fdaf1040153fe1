// The About window.
#pragma once

#include <QWidget>

#include "i18n/captions.h"

namespace lumivex {

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(UiLanguage& language, QWidget* parent = nullptr);

  private:
    // Held as a reference, so the language object must outlive the window.
    UiLanguage& language_;
};

}  // namespace lumivex
