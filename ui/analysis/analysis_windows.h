// The analysis tool windows of the main window: the compare window (which
// captures, the tolerance, the list of differing levels) and the duration
// histogram of a channel with the coefficient's threshold.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>

#include "core/analysis/histogram.h"
#include "core/capture/channel_store.h"
#include "core/text/words.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace lumivex {

class AnalysisView;

// Shown, it turns the comparison on; hidden, off.
class CompareWindow : public QWidget {
    Q_OBJECT
  public:
    CompareWindow(AnalysisView& view, const UiLanguage& language, QWidget* parent);

    QComboBox* reference = nullptr;  // channel 1..4
    QComboBox* compared = nullptr;   // channel 1..4, then the learned keys
    QLineEdit* tolerance = nullptr;  // "20%"
    QTableWidget* table = nullptr;   // level, A, B, difference µs, difference %
    QLabel* summary = nullptr;

    // The tester's pass range, the tolerance offered when the window opens.
    std::function<QString()> pass_range;

    // The choice from the controls given to the view, and the list made again.
    void apply();
    // Texts in the interface language (also while the window is open).
    void apply_language();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void fill_choices();
    void fill_table();

    AnalysisView& view_;
    const UiLanguage& language_;
};

class HistogramWindow : public QWidget {
    Q_OBJECT
  public:
    HistogramWindow(const ChannelStore& store, const UiLanguage& language, QWidget* parent);

    QComboBox* channel = nullptr;
    QLabel* picture = nullptr;
    QLabel* summary = nullptr;

    // The coefficient the decoder would propose for the levels, and the one
    // the main window's box holds; nothing: no such threshold.
    std::function<std::optional<int>(std::span<const double> levels)> proposed_coefficient;
    std::function<std::optional<int>()> box_coefficient;

    // A coefficient and the space at which it turns a 0 into a 1.
    struct Threshold {
        int coefficient = 0;
        double us = 0;
    };

    // Shows channel ch (1..4) and selects it in the channel box.
    void show_channel(int ch);
    int shown_channel() const { return shown_; }
    // The shown channel again, after its levels or the coefficient changed.
    void refresh();
    void apply_language();
    const DurationHistogram& histogram() const { return histogram_; }
    std::optional<Threshold> box_threshold() const { return box_; }
    std::optional<Threshold> proposed_threshold() const { return proposed_; }
    const QImage& image() const { return image_; }

    // The histogram painted: marks up, spaces down, on a logarithmic time
    // axis; the box's threshold in yellow, the proposed one in magenta.
    static QImage paint(const DurationHistogram& histogram, std::optional<Threshold> box,
                        std::optional<Threshold> proposed, QSize size);
    static QColor box_colour() { return {255, 255, 0}; }
    static QColor proposed_colour() { return {255, 0, 255}; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    const ChannelStore& store_;
    const UiLanguage& language_;
    int shown_ = 1;
    DurationHistogram histogram_;
    std::optional<Threshold> box_;
    std::optional<Threshold> proposed_;
    QImage image_;
};

}  // namespace lumivex
