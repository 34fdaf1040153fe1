/*
 * Paints the analysis overlays (protocol frames, comparison marks, two measuring cursors) over the
 * waveform canvas, and exports pictures of that canvas. The constructor hooks paint() into the
 * wave view and wires the canvas mouse handlers, so every redraw of the wave view calls back into
 * paint(). paint() refreshes stale frames, builds an OverlayScene through scene(), then paints its
 * fills as pixel runs and its texts as cached images. render() draws the same picture again with
 * painter calls, for SVG, PDF and print, while PNG and clipboard copies take the canvas pixels.
 * Each setter stores its state and calls refresh(), which redraws through the wave view.
 */
#include "ui/analysis/analysis_view.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScrollBar>
#ifdef LUMIVEX_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "core/analysis/navigation.h"
#include "core/decoding/wave_layout.h"
#include "core/words/analysis_texts.h"
#include "ui/analyser/wave_painter.h"
#include "ui/analyser/wave_view.h"
#include "ui/widgets/image_box.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// Rows of the cursor labels (above band 1's high line).
constexpr int kCursorLabelY[2] = {1, 15};
// kTextHeight is the height of a cursor label box. kTextPadding is the left inset of text in its
// box, and it is counted twice whenever a text's width is checked against a box.
constexpr int kTextHeight = 12;
constexpr int kTextPadding = 2;

// Background of a field box by role. Data and Stop share the grey fallback after the switch, and
// whole-frame boxes use it too, because add_frames asks for the Data colour.
QColor field_colour(FieldRole role) {
    switch (role) {
        case FieldRole::Lead:
            return {0, 96, 192};
        case FieldRole::Address:
            return {0, 128, 0};
        case FieldRole::Command:
            return {176, 96, 0};
        case FieldRole::Check:
            return {112, 0, 144};
        case FieldRole::Data:
        case FieldRole::Stop:
            break;
    }
    return {96, 96, 96};
}

// Stop and any value outside the listed roles reach the return after the switch, so every path
// yields a wording.
Wording field_wording(FieldRole role) {
    switch (role) {
        case FieldRole::Lead:
            return kFieldLead;
        case FieldRole::Address:
            return kFieldAddress;
        case FieldRole::Command:
            return kFieldCommand;
        case FieldRole::Check:
            return kFieldCheck;
        case FieldRole::Data:
            return kFieldData;
        case FieldRole::Stop:
            break;
    }
    return kFieldStop;
}

QString time_text(double us) {
    if (std::fabs(us) >= 1000)
        return QString::number(us / 1000, 'f', 3) + QStringLiteral(" ms");
    return QString::number(us, 'f', 1) + QStringLiteral(" µs");
}

// Both corners are inclusive, so the run (10, 5, 10, 40) becomes a one-pixel-wide column 36 pixels
// high.
QRect to_rect(const PixelRun& run) {
    return QRect(QPoint(run.x0, run.y0), QPoint(run.x1, run.y1));
}

// save/restore keeps the clip and pen from leaking into the caller's painter. The clip stops a
// long text from spilling over neighbouring boxes.
void paint_text(QPainter& painter, const SceneText& text) {
    painter.save();
    painter.fillRect(text.box, text.background);
    painter.setClipRect(text.box);
    painter.setPen(text.colour);
    painter.drawText(text.box.adjusted(kTextPadding, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text.text);
    painter.restore();
}

// Copies `from` into `to` with its top left corner at `at`, clipped; both
// 32-bit images.
void copy_into(QImage& to, const QImage& from, QPoint at) {
    // Other depths cannot be copied as QRgb rows, so the painter composites them instead.
    if (to.depth() != 32 || from.depth() != 32) {
        QPainter(&to).drawImage(at, from);
        return;
    }
    // Only the overlap is copied. For example, at = (-3, 0) with a 10-pixel-wide source gives a
    // target starting at column 0 with width 7, and dx = 3 skips the source's first three pixels.
    const QRect target = QRect(at, from.size()) & to.rect();
    if (target.isEmpty())
        return;
    const int dx = target.left() - at.x();
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(from.constScanLine(y - at.y())) + dx;
        auto* row = reinterpret_cast<QRgb*>(to.scanLine(y)) + target.left();
        std::copy_n(source, target.width(), row);
    }
}

}  // namespace

// The key holds the text, both colours and the box size but not its position, so the same label
// drawn at another x reuses its image. At 1024 entries the whole cache is cleared instead of
// evicting one entry. The returned reference lasts until a later call here clears the map.
const QImage& AnalysisView::text_image(const SceneText& text) const {
    // Labels repeat from one capture to the next: each is drawn once.
    constexpr int kMaxKeptTexts = 1024;
    const QString key = text.text + QLatin1Char('\n') + QString::number(text.colour.rgb()) +
                        QLatin1Char(',') + QString::number(text.background.rgb()) +
                        QLatin1Char(',') + QString::number(text.box.width()) + QLatin1Char('x') +
                        QString::number(text.box.height());
    auto it = text_images_.find(key);
    if (it != text_images_.end())
        return it->second;
    if (text_images_.size() >= kMaxKeptTexts)
        text_images_.clear();
    // RGB32 keeps these images at depth 32, so copy_into uses its row copy for them.
    QImage image(text.box.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(overlay_font());
    SceneText at_origin = text;
    // The image is only as big as the box, so the text is drawn with the box moved to the origin.
    at_origin.box.moveTopLeft(QPoint(0, 0));
    paint_text(painter, at_origin);
    painter.end();
    return text_images_.emplace(key, std::move(image)).first->second;
}

AnalysisView::AnalysisView(const AnalysisControls& controls, ChannelStore& store, WaveView& wave,
                           const UiLanguage& language, QObject* parent)
    : QObject(parent), c_(controls), store_(store), wave_(wave), language_(language) {
    setObjectName(QStringLiteral("analysis_view"));
    // Every repaint of the wave view ends in paint() here, so the overlays are redrawn with each
    // capture or zoom.
    wave_.paint_overlays = [this](QImage& image) { paint(image); };
    // Clicks place cursors only while cursors are on. Otherwise the press does nothing here.
    c_.Image1->on_left_press = [this](int x, int y) {
        if (cursors_on_)
            place_cursor_at(x, y);
    };
    // Only the pointer's x matters: the zoom keeps the time under that column in place.
    c_.Image1->on_ctrl_wheel = [this](int x, int /*y*/, int notches) { wheel_zoom(x, notches); };
    // The readout keeps its own handler; the hover of the frames follows it.
    auto readout = c_.Image1->on_mouse_move;
    c_.Image1->on_mouse_move = [this, readout](int x, int y) {
        if (readout)
            readout(x, y);
        if (frames_on_)
            hover(x, y);
    };
}

QFont AnalysisView::overlay_font() {
    // The same font measures and draws the overlay texts, so the fit checks match what is drawn.
    QFont font = WavePainter::time_label_font();
    font.setPixelSize(9);
    return font;
}

void AnalysisView::refresh() {
    wave_.redraw();
}

std::span<const std::int32_t> AnalysisView::drawn_x(int channel) const {
    const Channel& ch = store_.channel(channel);
    // A channel that is not ready gives an empty span, which the callers take as "no capture". The
    // count is clamped to 0..kMaxLevels, so a negative drawn count gives an empty span.
    if (ch.channel_ready != 1)
        return {};
    return std::span<const std::int32_t>(ch.wave_x).first(
        static_cast<std::size_t>(std::clamp<int>(ch.drawn_level_count, 0, kMaxLevels)));
}

std::span<const double> AnalysisView::levels(int channel) const {
    const Channel& ch = store_.channel(channel);
    if (ch.channel_ready != 1)
        return {};
    return std::span<const double>(ch.wave_levels)
        .first(static_cast<std::size_t>(ch.level_count()));
}

// ---- compare

void AnalysisView::set_compare(std::optional<CompareChoice> choice) {
    // nullopt turns the comparison off. Any value turns it on with that choice.
    compare_ = choice;
    refresh();
}

void AnalysisView::scroll_to_level(int ch, int level) {
    if (!ChannelStore::is_channel(ch))
        return;
    const Channel& channel = store_.channel(ch);
    // The level is clamped to 0..level_count, and only the levels before it are laid out, at the
    // current scale. Their last right edge is where the chosen level starts.
    const int before = std::clamp(level, 0, channel.level_count());
    // Right edges of the levels before it as the picture lays them out.
    std::vector<std::int32_t> edges(static_cast<std::size_t>(before));
    lay_out_levels(std::span<const double>(channel.wave_levels.data(), edges.size()),
                   store_.px_per_us, edges);
    const int x = edges.empty() ? 0 : edges.back();
    // The scroll bar counts in steps of kLabelSpacing pixels. Integer division rounds down, so the
    // level starts at or right of the left edge, and the value never exceeds the bar's maximum.
    c_.ScrollBar1->setValue(std::min(x / kLabelSpacing, c_.ScrollBar1->maximum()));
}

std::optional<LevelComparison> AnalysisView::comparison() const {
    if (!compare_ || !ChannelStore::is_channel(compare_->channel_a))
        return std::nullopt;
    const std::span<const double> a = levels(compare_->channel_a);
    std::span<const double> b;
    // A nonzero key_b takes precedence over channel_b. The key must exist in a table given by
    // key_table and must have key_learned == 1, otherwise there is no comparison.
    if (compare_->key_b != 0) {
        const KeyTable* table = key_table ? key_table() : nullptr;
        if (table == nullptr || !KeyTable::is_key(compare_->key_b) ||
            table->key(compare_->key_b).key_learned != 1)
            return std::nullopt;
        b = table->key(compare_->key_b).levels();
    } else if (ChannelStore::is_channel(compare_->channel_b)) {
        b = levels(compare_->channel_b);
    }
    // An invalid channel_b leaves b empty, and any empty side means nothing to compare.
    if (a.empty() || b.empty())
        return std::nullopt;
    return compare_levels(a, b, compare_->tolerance);
}

void AnalysisView::add_compare(OverlayScene& scene) const {
    const std::optional<LevelComparison> result = comparison();
    if (!result)
        return;
    // The same differing indices mark both sides, so the marks on A and B line up level for level.
    const std::vector<int> differing = result->differing_indices();
    const int width = c_.Image1->canvas().width();
    SceneFill marks{kCompareMarkColour, {}};
    marks.runs =
        compare_mark_runs(compare_->channel_a, drawn_x(compare_->channel_a), differing, width);
    // comparison() returned a value, so key_table, the key and its learned flag were already
    // checked for this branch.
    if (compare_->key_b != 0) {
        // The key drawn inside band A, on A's time axis.
        const std::span<const double> key = key_table()->key(compare_->key_b).levels();
        // The key is laid out at the current px_per_us with at most kMaxLevels - 1 levels, on A's
        // axis, and drawn as reference runs inside A's band.
        std::vector<std::int32_t> x(std::min<std::size_t>(key.size(), kMaxLevels - 1));
        lay_out_levels(key.first(x.size()), store_.px_per_us, x);
        scene.fills.push_back({kReferenceColour, reference_runs(compare_->channel_a, x, width)});
        const auto key_marks = compare_mark_runs(compare_->channel_a, x, differing, width);
        std::vector<PixelRun> inner;
        for (PixelRun run : key_marks) {
            // Key marks sit one row under A's marks' rows, inside the band.
            run.y0 = run.y1 = low_line_y(compare_->channel_a) - kReferenceInset + 2;
            inner.push_back(run);
        }
        marks.runs.insert(marks.runs.end(), inner.begin(), inner.end());
    } else {
        const auto b_marks =
            compare_mark_runs(compare_->channel_b, drawn_x(compare_->channel_b), differing, width);
        marks.runs.insert(marks.runs.end(), b_marks.begin(), b_marks.end());
    }
    // The marks are pushed after the reference runs, so they paint over them.
    scene.fills.push_back(std::move(marks));
}

// ---- cursors

void AnalysisView::set_cursors_enabled(bool on) {
    cursors_on_ = on;
    // Turning cursors off forgets both, and the next click after turning them on again places the
    // first.
    if (!on) {
        cursors_ = {};
        next_cursor_ = 0;
    }
    refresh();
}

// The first band whose vertical range holds y decides. A not-ready channel there yields 0, a free
// cursor, without trying later bands.
int AnalysisView::snap_channel(int y) const {
    // From one grid row above a band's high line to the bottom of its strip.
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        if (y >= high_line_y(ch) - kGridSpacing && y <= band_row(ch, kStripBottomY))
            return store_.channel(ch).channel_ready == 1 ? ch : 0;
    }
    return 0;
}

void AnalysisView::place_cursor_at(int x, int y) {
    const int ch = snap_channel(y);
    // Channel 0 places a free cursor by x and scale alone, with no levels to snap to.
    const Cursor cursor =
        ch != 0 ? lumivex::place_cursor(x, store_.px_per_us, ch, drawn_x(ch), levels(ch))
                : lumivex::place_cursor(x, store_.px_per_us, 0, {}, {});
    cursors_.at(static_cast<std::size_t>(next_cursor_)) = cursor;
    // Slots alternate 0, 1, 0 …, so a third click replaces the first cursor.
    next_cursor_ = 1 - next_cursor_;
    refresh();
}

std::optional<CursorReading> AnalysisView::cursor_reading() const {
    // A reading needs both cursors placed.
    if (!cursors_[0] || !cursors_[1])
        return std::nullopt;
    return read_cursors(*cursors_[0], *cursors_[1]);
}

void AnalysisView::add_cursors(OverlayScene& scene) const {
    if (!cursors_on_)
        return;
    const QImage& canvas = c_.Image1->canvas();
    const QFontMetrics metrics(overlay_font());
    const auto reading = cursor_reading();
    for (std::size_t i = 0; i < cursors_.size(); ++i) {
        if (!cursors_[i])
            continue;
        const Cursor& cursor = *cursors_[i];
        // A snapped cursor's x is computed again from its channel's drawn x each time, so it
        // follows zoom changes.
        const int x = cursor_x(
            cursor, store_.px_per_us,
            cursor.channel != 0 ? drawn_x(cursor.channel) : std::span<const std::int32_t>());
        const auto column = cursor_run(x, canvas.width(), canvas.height());
        // Without a column from cursor_run, the cursor gets neither a line nor a label.
        if (!column)
            continue;
        scene.fills.push_back({kCursorColours[i], {*column}});
        // E.g. "1: 2.500 ms". Only the second label adds Δt, plus 1/Δt when the reading has a
        // frequency.
        QString text = QString::number(i + 1) + QStringLiteral(": ") + time_text(cursor.time_us);
        if (i == 1 && reading) {
            text += QStringLiteral("  ") + qs(kCursorDelta.in(language_.language())) +
                    time_text(reading->delta_us);
            if (reading->frequency_hz)
                text += QStringLiteral("  1/Δt ") +
                        QString::number(*reading->frequency_hz, 'f', 1) + QStringLiteral(" Hz");
        }
        // The label sits 2 pixels right of its line, on its own row, so the two labels never share
        // a row. Its width is the text's advance plus padding on both sides.
        const QRect box(x + 2, kCursorLabelY[i], metrics.horizontalAdvance(text) + 2 * kTextPadding,
                        kTextHeight);
        scene.texts.push_back({box, text, QColor(0, 0, 0), kCursorColours[i]});
    }
}

// ---- protocol frames

void AnalysisView::set_frames_enabled(bool on) {
    frames_on_ = on;
    // Either toggle drops the last hover text.
    hover_text_.clear();
    refresh();
}

void AnalysisView::set_frames(int channel, std::vector<AnnotationFrame> frames) {
    // Channels count from 1, and at() throws for any channel outside 1..kChannelCount.
    frames_.at(static_cast<std::size_t>(channel - 1)) = std::move(frames);
    // Recording the capture's text makes update_frames keep these frames until the channel's text
    // changes.
    frames_of_text_.at(static_cast<std::size_t>(channel - 1)) =
        store_.channel(channel).channel_text;
    if (frames_on_)
        refresh();
}

std::span<const AnnotationFrame> AnalysisView::frames(int channel) const {
    return frames_.at(static_cast<std::size_t>(channel - 1));
}

// A channel's channel_text serves as the identity of its capture. frame_source is asked only for
// ready channels whose text differs from the one recorded, so each capture is decoded once.
void AnalysisView::update_frames() {
    if (!frame_source)
        return;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const auto i = static_cast<std::size_t>(ch - 1);
        const Channel& channel = store_.channel(ch);
        if (channel.channel_ready != 1 || frames_of_text_[i] == channel.channel_text)
            continue;
        frames_[i] = frame_source(levels(ch));
        frames_of_text_[i] = channel.channel_text;
    }
}

QString AnalysisView::field_text(const AnnotationFrame& frame, const AnnotationField& field,
                                 bool long_form) const {
    QString text = qs(field_wording(field.role).in(language_.language()));
    if (field.bits > 0) {
        // The value gets ceil(bits / 4) hex digits with leading zeros. For example, 12 bits
        // holding 63 give " 0x03F". A field with no bits shows its name alone.
        const int digits = (field.bits + 3) / 4;
        text += QStringLiteral(" 0x") +
                QString::number(field.value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    }
    // The long form used in tooltips adds the protocol in front and the bit count after, e.g. "
    // (12 bits)".
    if (long_form) {
        text = qs(frame.protocol) + QStringLiteral(" · ") + text;
        if (field.bits > 0)
            text += QStringLiteral(" (%1 bits)").arg(field.bits);
    }
    return text;
}

void AnalysisView::add_frames(OverlayScene& scene) const {
    if (!frames_on_)
        return;
    const int width = c_.Image1->canvas().width();
    const QFontMetrics metrics(overlay_font());
    SceneFill bars{kFrameBarColour, {}};
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const auto channel_frames = frames(ch);
        for (const AnnotationBox& box : annotation_boxes(ch, channel_frames, drawn_x(ch), width)) {
            // Field -1 boxes are plain bars, collected into one grey fill.
            if (box.field == -1) {
                bars.runs.push_back(box.area);
                continue;
            }
            const AnnotationFrame& frame = channel_frames[static_cast<std::size_t>(box.frame)];
            if (box.field == kWholeFrameBox) {
                // The protocol's name over the whole frame.
                QString text = qs(frame.protocol);
                // A name that does not fit is dropped, but the box is still painted in its colour.
                if (metrics.horizontalAdvance(text) + 2 * kTextPadding > to_rect(box.area).width())
                    text.clear();
                scene.texts.push_back(
                    {to_rect(box.area), text, kFieldTextColour, field_colour(FieldRole::Data)});
                continue;
            }
            const AnnotationField& field = frame.fields[static_cast<std::size_t>(box.field)];
            // The field's name and value when they fit, else the box alone.
            QString text = field_text(frame, field, false);
            if (metrics.horizontalAdvance(text) + 2 * kTextPadding > to_rect(box.area).width())
                text.clear();
            scene.texts.push_back(
                {to_rect(box.area), text, kFieldTextColour, field_colour(field.role)});
        }
    }
    // The bars go first among the fills, so comparison marks and cursor lines paint over them.
    scene.fills.insert(scene.fills.begin(), std::move(bars));
}

void AnalysisView::hover(int x, int y) {
    hover_text_.clear();
    const int width = c_.Image1->canvas().width();
    // The first channel with a box under the pointer wins. A negative field index shows the
    // protocol name, and any other field shows its long form.
    for (int ch = 1; ch <= kChannelCount && hover_text_.isEmpty(); ++ch) {
        const auto channel_frames = frames(ch);
        const auto boxes = annotation_boxes(ch, channel_frames, drawn_x(ch), width);
        const AnnotationBox* box = annotation_at(boxes, x, y);
        if (box == nullptr)
            continue;
        const AnnotationFrame& frame = channel_frames[static_cast<std::size_t>(box->frame)];
        hover_text_ =
            box->field < 0
                ? qs(frame.protocol)
                : field_text(frame, frame.fields[static_cast<std::size_t>(box->field)], true);
    }
    // With nothing under the pointer the tooltip is hidden, so a stale tooltip does not stay up.
    if (hover_text_.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(c_.Image1->mapToGlobal(QPoint(x, y)), hover_text_, c_.Image1);
}

// ---- the scene and its painting

OverlayScene AnalysisView::scene() const {
    OverlayScene scene;
    // Fills and texts are painted in the order they are added, so cursors end up over comparison
    // marks, and both over frames.
    add_frames(scene);
    add_compare(scene);
    add_cursors(scene);
    return scene;
}

void AnalysisView::paint(QImage& image) {
    // Stale frames are updated first, so the scene reads the current capture's frames.
    if (frames_on_)
        update_frames();
    // With every overlay off, nothing is painted and the picture stays the view's own.
    if (compare_ || cursors_on_ || frames_on_) {
        const OverlayScene overlays = scene();
        WavePainter& painter = wave_.painter();
        for (const SceneFill& fill : overlays.fills)
            painter.paint_over(image, fill.runs, fill.colour);
        std::vector<PixelRun> areas;
        for (const SceneText& text : overlays.texts) {
            const QRect r = text.box;
            // The boxes become inclusive pixel runs marking where paint_within lets the cached
            // text images be copied.
            areas.push_back({r.left(), r.top(), r.right(), r.bottom()});
        }
        painter.paint_within(image, areas, [&](QImage& target) {
            for (const SceneText& text : overlays.texts)
                copy_into(target, text_image(text), text.box.topLeft());
        });
    }
    // Emitted after every painting, even one with no overlays.
    Q_EMIT painted();
}

// ---- navigation

void AnalysisView::wheel_zoom(int x, int notches) {
    const int to = zoom_index_after_wheel(store_.zoom_index, notches);
    const ZoomStep* step = zoom_step(to);
    // Nothing happens at either end of the zoom steps, where the index does not change.
    if (step == nullptr || to == store_.zoom_index)
        return;
    // The scroll is worked out from the old scale in store_ and the new one in step, before
    // set_zoom is called.
    const int scroll = scroll_after_zoom(x, c_.ScrollBar1->value(), store_.px_per_us,
                                         step->px_per_us, c_.ScrollBar1->maximum());
    wave_.set_zoom(to);
    c_.ScrollBar1->setValue(scroll);
}

void AnalysisView::fit_capture() {
    // The zoom is chosen for the client's width, and the picture returns to the start of the
    // capture.
    wave_.set_zoom(fit_zoom_index(store_, c_.client->width()));
    c_.ScrollBar1->setValue(0);
}

// ---- pictures

QRect AnalysisView::visible_area() const {
    const QRect canvas = c_.Image1->canvas().rect();
    // The left pixel is the scroll value times kLabelSpacing. Intersecting with the canvas keeps
    // the area inside it.
    const QRect shown(kLabelSpacing * c_.ScrollBar1->value(), 0, c_.client->width(),
                      canvas.height());
    return shown & canvas;
}

QRect AnalysisView::channel_picture_area(int channel) const {
    const QImage& canvas = c_.Image1->canvas();
    return to_rect(channel_area(channel, drawn_x(channel), canvas.width())) & canvas.rect();
}

QImage AnalysisView::picture(const QRect& area) const {
    return c_.Image1->canvas().copy(area);
}

// Draws in the canvas's order: background, grid, time labels, base lines and ticks, waves,
// overlays. Anything not touching the area is skipped, and texts are drawn directly instead of
// from cached images, so the output stays vector.
void AnalysisView::render(QPainter& painter, const QRect& area) const {
    const QImage& canvas = c_.Image1->canvas();
    const auto fill = [&](const std::vector<PixelRun>& runs, const QColor& colour) {
        for (const PixelRun& run : runs) {
            const QRect r = to_rect(run);
            if (r.intersects(area))
                painter.fillRect(r, colour);
        }
    };
    painter.save();
    // After the translation everything is given in canvas coordinates and lands relative to the
    // area's top left corner.
    painter.translate(-area.topLeft());
    painter.setClipRect(area);
    painter.fillRect(area, kWaveBackground);
    fill(grid_runs(canvas.width(), canvas.height()), kGridColour);
    painter.setFont(WavePainter::time_label_font());
    const QFontMetrics metrics = painter.fontMetrics();
    for (const TimeLabel& label : time_labels(canvas.width(), store_.zoom_index)) {
        const QString text = qs(label.text);
        const QRect box(label.x, label.y, metrics.horizontalAdvance(text), metrics.height());
        if (!box.intersects(area))
            continue;
        // Each time label gets its own background box, so a grid line does not run through the
        // text.
        painter.fillRect(box, kWaveBackground);
        painter.setPen(kTimeLabelColour);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    fill(base_and_tick_runs(canvas.width(), canvas.height()), kBaseLineColour);
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const auto x = drawn_x(ch);
        fill(wave_runs(ch, x, static_cast<int>(x.size()), canvas.width()), kWaveColour);
    }
    if (compare_ || cursors_on_ || frames_on_) {
        const OverlayScene overlays = scene();
        for (const SceneFill& f : overlays.fills)
            fill(f.runs, f.colour);
        painter.setFont(overlay_font());
        for (const SceneText& text : overlays.texts) {
            if (text.box.intersects(area))
                paint_text(painter, text);
        }
    }
    painter.restore();
}

bool AnalysisView::save_png(const QString& path, const QRect& area) const {
    // A pixel copy of the canvas, which includes the overlays already painted on it.
    return picture(area).save(path, "PNG");
}

#ifdef LUMIVEX_HAVE_SVG
bool AnalysisView::save_svg(const QString& path, const QRect& area) const {
    QSvgGenerator svg;
    svg.setFileName(path);
    // Size and view box are both the area's size, giving one SVG unit per pixel. The result of
    // painter.end() is the success.
    svg.setSize(area.size());
    svg.setViewBox(QRect(QPoint(0, 0), area.size()));
    svg.setTitle(QStringLiteral("Lumivex"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    render(painter, area);
    return painter.end();
}
#endif

bool AnalysisView::save_pdf(const QString& path, const QRect& area) const {
    QPdfWriter pdf(path);
    // 72 dpi with a page measured in points gives one point per pixel, and zero margins keep the
    // whole page for the picture.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(area.size()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QStringLiteral("Lumivex"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    render(painter, area);
    return painter.end();
}

void AnalysisView::print(QPrinter& printer, const QRect& area) const {
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller ratio keeps the aspect and fits the page. For example, a 1000×400 area on a
    // 4000×6000 page is scaled by min(4, 15) = 4.
    const double scale = std::min(page.width() / area.width(), page.height() / area.height());
    painter.scale(scale, scale);
    render(painter, area);
    painter.end();
}

void AnalysisView::copy_picture(const QRect& area) const {
    // The clipboard gets the same pixel copy as save_png.
    QGuiApplication::clipboard()->setImage(picture(area));
}

}  // namespace lumivex
