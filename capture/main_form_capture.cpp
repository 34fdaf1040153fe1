// The main window's report handler: collects the 13 reports of a frame,
// decodes it into the current channel, lists it and redraws.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/main_form.h"
#include "app/qt_text.h"
#include "tester/tester_form.h"

namespace lumivex {

void TmainForm::ReceiveReport(const void* /*device*/, std::uint8_t /*report_id*/,
                              const std::uint8_t* data, std::uint16_t size) {
    const bool complete = collect_report(store_, {data, size});
    trace_after_report(store_, frame_trace_);
    show_frame_trace();
    if (!complete)
        return;

    const DecodedFrame frame = decode_frame(store_);
    trace_after_decode(frame, frame_trace_);
    store_frame(store_, frame);
    Memo1->clear();
    Memo1->appendPlainText(qs(frame.level_line));
    Draw_all();
    Drawwave();
    show_frame_trace();
    finish_frame(store_);
    if (store_.tester_active == 1 && form1_ != nullptr)
        form1_->Timer1->start();
}

}  // namespace lumivex
