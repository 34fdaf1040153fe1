// The main window's waveform view.
#include <QImage>

#include "app/image_box.h"
#include "app/main_form.h"

namespace lumivex {

void TmainForm::Draw_all() {
    Image1->canvas().fill(Qt::black);
    Image1->update();
}

void TmainForm::Drawwave() {
    store_.skip_decode_text = 0;
}

void TmainForm::Clear_little() {
    Image4->canvas().fill(QColor(0, 192, 0));
    Image4->update();
}

}  // namespace lumivex
