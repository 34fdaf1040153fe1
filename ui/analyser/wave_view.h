// The waveform view of the main window: the picture (Image1) with its scroll
// bar, the decoded lines of Memo1, the zoom and channel commands and the
// readout box that names the level under a resting mouse pointer. It owns the
// painter and the pointer state; the window owns the controls and hands them
// over here.
#pragma once

#include <QObject>
#include <functional>

#include "core/capture/channel_store.h"
#include "core/text/words.h"

class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QTimer;
class QWidget;

namespace lumivex {

class ImageBox;
class WavePainter;

struct WaveViewControls {
    QWidget* client = nullptr;  // the window's client area
    ImageBox* Image1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    ImageBox* Image4 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label17 = nullptr;
    QTimer* Timer2 = nullptr;
};

class WaveView : public QObject {
    Q_OBJECT
  public:
    WaveView(const WaveViewControls& controls, ChannelStore& store, const UiLanguage& language,
             QObject* parent);

    // Drawing: the background layer, then every ready channel with its
    // decoded lines.
    void Draw_all();
    void Drawwave();
    void Clear_little();
    void decode_channel(int ch, int coefficient);

    // A new level line at the top of an emptied memo, then the picture.
    void show_level_line(const QString& level_line);

    void select_channel(int ch);
    void clear_wave();
    // Zoom index 3 (100%) to 9 (1%).
    void set_zoom(int zoom_index);
    // The picture drawn again at the same scale, the memo left as it is.
    void redraw();
    void scroll_changed();

    // The readout: pointer movement over the picture, the rest timer's tick,
    // movement over the bare window.
    void mouse_moved(int x, int y);
    void rest_tick();
    void hide_readout();

    WavePainter& painter() { return *painter_; }

    // Painting over the waves at the end of every Drawwave (the analysis
    // overlays); nothing when unset.
    std::function<void(QImage& image)> paint_overlays;

    // Last pointer position over Image1, image pixels, and Timer2 ticks since
    // the pointer last moved.
    int mouse_x = 0;
    int mouse_y = 0;
    int hover_ticks = 0;

  Q_SIGNALS:
    // The channels' levels, or the current channel, changed: after a new
    // level line is shown (capture, open, import), Clear wave and a channel
    // command.
    void channelsChanged();

  private:
    WaveViewControls c_;
    ChannelStore& store_;
    const UiLanguage& language_;
    WavePainter* painter_;
};

}  // namespace lumivex
