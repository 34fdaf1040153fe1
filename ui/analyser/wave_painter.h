// Painting of the waveform picture and the readout box. Everything painted
// here is computed by view/wave_layout: this only turns runs and labels into
// pixels. The background layer of each zoom step is built once and reused.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "core/decoding/wave_layout.h"

namespace lumivex {

inline const QColor kWaveBackground(0, 0, 0);
inline const QColor kGridColour(0, 0, 128);
inline const QColor kBaseLineColour(128, 128, 0);
inline const QColor kTimeLabelColour(255, 255, 0);
inline const QColor kWaveColour(255, 0, 0);
inline const QColor kReadoutBackground(0, 192, 0);
inline const QColor kReadoutText(0, 0, 0);

class WavePainter : public QObject {
    Q_OBJECT
  public:
    explicit WavePainter(QObject* parent);

    // The background layer drawn afresh: ClearAll, DrawGrid, Drawword,
    // DrawCoor, in this order.
    static void paint_background(QImage& image, int zoom_index);
    static void ClearAll(QImage& image);
    static void DrawGrid(QImage& image);
    static void Drawword(QImage& image, int zoom_index);
    static void DrawCoor(QImage& image);

    // The background layer of a zoom step for an image of the given size,
    // built the first time it is asked for.
    const QImage& background(int zoom_index, QSize size);
    int cached_layers() const { return static_cast<int>(cache_.size()); }

    // Draw_all's work: the image becomes the background layer of the zoom
    // step, taken from the cache, or, with the cache bypassed, painted afresh
    // onto the image. Both give the same pixels; the bypass exists only to
    // measure what the cache saves.
    //
    // From the cache, only the pixels that paint_wave covered since the last
    // call are put back, as long as the image is the one left behind then,
    // unchanged since (same cacheKey) and holding the same layer; otherwise
    // the whole layer is copied.
    void draw_background(QImage& image, int zoom_index);
    void set_background_cache(bool enabled);
    bool background_cache() const { return use_cache_; }

    // Drawwave's painting of one channel's square wave.
    void paint_wave(QImage& image, std::span<const PixelRun> runs);
    // Painting over the waves in another colour (the analysis overlays),
    // kept track of like the waves so that the next draw_background puts
    // only these pixels back.
    void paint_over(QImage& image, std::span<const PixelRun> runs, const QColor& colour);
    // Other painting over the waves (text): `paint` changes nothing outside
    // `areas`, which are put back the same way.
    void paint_within(QImage& image, std::span<const PixelRun> areas,
                      const std::function<void(QImage&)>& paint);

    // Fills the runs (clipped to the image) with an opaque colour: the same
    // pixels as QPainter::fillRect of each run, written directly into 32-bit
    // images.
    static void paint_runs(QImage& image, std::span<const PixelRun> runs, const QColor& colour);

    // Text with an opaque background, its top-left corner at (x, y); with a
    // max_width, a wider text is narrowed to fit it.
    static void paint_text(QImage& image, const QFont& font, int x, int y, const QString& text,
                           const QColor& colour, const QColor& background, int max_width = 0);

    // The faces of the time labels and of the readout: 10 px, so that the
    // longest label fits the 70-px spacing and a readout line the 78-px box.
    static QFont time_label_font();
    static QFont readout_font();

  private:
    void forget_canvas();

    std::map<int, QImage> cache_;
    bool use_cache_ = true;
    // The image draw_background and paint_wave last left behind: its
    // cacheKey, the cache entry of its background and the runs painted over
    // that background since.
    qint64 canvas_key_ = 0;
    int canvas_layer_ = -1;
    std::vector<PixelRun> canvas_runs_;
};

}  // namespace lumivex
