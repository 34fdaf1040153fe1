// The analysis tool windows of the main window: the compare window (which
// captures, the tolerance, the list of differing levels) and the duration
// histogram of a channel with the coefficient's threshold.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>

#include "analysis/histogram.h"
#include "capture/channel_store.h"
#include "i18n/captions.h"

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

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void fill_choices();
    void fill_table();
    void apply_language();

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

    // The coefficient whose threshold is shown (the proposed one, or the
    // main window's); nothing: no threshold.
    std::function<std::optional<int>(std::span<const double> levels)> coefficient;

    void show_channel(int ch);
    const DurationHistogram& histogram() const { return histogram_; }
    std::optional<double> threshold() const { return threshold_; }
    const QImage& image() const { return image_; }

    // The histogram painted: marks up, spaces down, on a logarithmic time axis.
    static QImage paint(const DurationHistogram& histogram, std::optional<double> threshold,
                        QSize size);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    const ChannelStore& store_;
    const UiLanguage& language_;
    DurationHistogram histogram_;
    std::optional<double> threshold_;
    QImage image_;
};

}  // namespace lumivex
