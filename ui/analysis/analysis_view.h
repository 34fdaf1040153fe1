// The analysis overlays of the waveform picture and their commands: compare
// two captures, two measuring cursors, protocol frames under the bands, Ctrl
// + wheel zoom around the pointer, fit capture, and pictures of the canvas
// (PNG, SVG, print, clipboard).
//
// Every overlay is off until it is turned on; with all of them off nothing
// is painted over the waves and the picture is the waveform view's own.
// The geometry comes from analysis/ (core); this part paints it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "core/analysis/annotation.h"
#include "core/analysis/compare.h"
#include "core/analysis/cursors.h"
#include "core/capture/channel_store.h"
#include "core/tester/key_table.h"
#include "core/text/words.h"

class QPainter;
class QPrinter;
class QScrollBar;
class QWidget;

namespace lumivex {

class ImageBox;
class WaveView;

inline const QColor kCompareMarkColour(255, 0, 255);
inline const QColor kReferenceColour(0, 255, 0);
inline const QColor kCursorColours[2] = {QColor(0, 255, 255), QColor(255, 160, 0)};
inline const QColor kFrameBarColour(200, 200, 200);
inline const QColor kFieldTextColour(255, 255, 255);

struct AnalysisControls {
    QWidget* client = nullptr;
    ImageBox* Image1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
};

// What is compared: channel A (the reference) with channel B or a learned
// tester key, level by level within a tolerance.
struct CompareChoice {
    int channel_a = 1;
    int channel_b = 2;
    int key_b = 0;  // 1..80: the key instead of channel B
    double tolerance = 0.2;
};

// Painting over the canvas, as runs of one colour and boxed texts.
struct SceneFill {
    QColor colour;
    std::vector<PixelRun> runs;
};
struct SceneText {
    QRect box;  // filled with the background; the text is clipped to it
    QString text;
    QColor colour;
    QColor background;
};
struct OverlayScene {
    std::vector<SceneFill> fills;
    std::vector<SceneText> texts;
};

class AnalysisView : public QObject {
    Q_OBJECT
  public:
    AnalysisView(const AnalysisControls& controls, ChannelStore& store, WaveView& wave,
                 const UiLanguage& language, QObject* parent);

    // ---- compare
    void set_compare(std::optional<CompareChoice> choice);
    const std::optional<CompareChoice>& compare() const { return compare_; }
    // The comparison of the current choice; nothing when it is off or a side
    // holds no capture.
    std::optional<LevelComparison> comparison() const;
    // Scrolls the picture so that level `level` (from 0) of channel `ch`
    // starts at its left edge.
    void scroll_to_level(int ch, int level);
    // The learned keys, read from the tester window.
    std::function<const KeyTable*()> key_table;

    // ---- cursors: clicks place the first, then the second, then the first ...
    void set_cursors_enabled(bool on);
    bool cursors_enabled() const { return cursors_on_; }
    void place_cursor_at(int x, int y);
    const std::array<std::optional<Cursor>, 2>& cursors() const { return cursors_; }
    std::optional<CursorReading> cursor_reading() const;

    // ---- protocol frames
    void set_frames_enabled(bool on);
    bool frames_enabled() const { return frames_on_; }
    // The frames of a channel's capture. Without a source, set_frames gives
    // them; with one, it is asked once per capture.
    using FrameSource = std::function<std::vector<AnnotationFrame>(std::span<const double> levels)>;
    FrameSource frame_source;
    void set_frames(int channel, std::vector<AnnotationFrame> frames);
    std::span<const AnnotationFrame> frames(int channel) const;
    // The pointer over the picture: a field under it shows its value.
    void hover(int x, int y);
    const QString& hover_text() const { return hover_text_; }

    // ---- navigation
    void wheel_zoom(int x, int notches);
    void fit_capture();

    // ---- pictures
    QRect visible_area() const;
    QRect channel_picture_area(int channel) const;
    QImage picture(const QRect& area) const;
    // The area drawn with vectors (grid, labels, waves, overlays), its top
    // left corner at the painter's origin.
    void render(QPainter& painter, const QRect& area) const;
    bool save_png(const QString& path, const QRect& area) const;
#ifdef LUMIVEX_HAVE_SVG
    bool save_svg(const QString& path, const QRect& area) const;
#endif
    // A PDF page the size of the area, one point per pixel, drawn with vectors.
    bool save_pdf(const QString& path, const QRect& area) const;
    // The area scaled to the printer's page.
    void print(QPrinter& printer, const QRect& area) const;
    void copy_picture(const QRect& area) const;

    // What the overlays paint now, and the painting hooked to the waveform view.
    OverlayScene scene() const;
    void paint(QImage& image);
    static QFont overlay_font();

    // Picture again with the overlays as they are now.
    void refresh();

  Q_SIGNALS:
    // After every painting of the picture (a capture, a zoom, an overlay).
    void painted();

  private:
    int snap_channel(int y) const;
    std::span<const std::int32_t> drawn_x(int channel) const;
    std::span<const double> levels(int channel) const;
    void add_compare(OverlayScene& scene) const;
    void add_cursors(OverlayScene& scene) const;
    void add_frames(OverlayScene& scene) const;
    QString field_text(const AnnotationFrame& frame, const AnnotationField& field,
                       bool long_form) const;
    void update_frames();
    const QImage& text_image(const SceneText& text) const;

    AnalysisControls c_;
    ChannelStore& store_;
    WaveView& wave_;
    const UiLanguage& language_;
    std::optional<CompareChoice> compare_;
    bool cursors_on_ = false;
    std::array<std::optional<Cursor>, 2> cursors_;
    int next_cursor_ = 0;
    bool frames_on_ = false;
    std::array<std::vector<AnnotationFrame>, kChannelCount> frames_;
    std::array<std::string, kChannelCount> frames_of_text_;  // the capture frames_ came from
    QString hover_text_;
    mutable std::map<QString, QImage> text_images_;
};

}  // namespace lumivex
