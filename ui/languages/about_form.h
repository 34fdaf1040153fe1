// The About window: product name and paragraph, a picture, and the eighteen
// feature lines. Its captions are set by the language switch.
#pragma once

#include <QWidget>

#include "core/text/words.h"

class QGroupBox;
class QLabel;

namespace lumivex {

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;  // the picture, 377 x 257
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;      // product name
    QLabel* Label9 = nullptr;      // product paragraph
    QLabel* Label12 = nullptr;     // features heading
    QList<QLabel*> feature_lines;  // Label13, Label23, ... in the order 1 to 18

    // The picture, drawn here.
    static QPixmap picture();

    // Every caption the language switch sets.
    void apply_language(Language language);
};

}  // namespace lumivex
