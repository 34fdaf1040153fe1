// File/Open and File/Save of the main window: the waveform file dialogs, and
// what opening and saving a waveform file does to the store and the view.
#pragma once

#include <QObject>
#include <QString>

#include "core/capture/channel_store.h"
#include "core/words/captions.h"

class QLabel;
class QWidget;

namespace lumivex {

class FileDialog;
class WaveView;

class WaveformFileCommands : public QObject {
    Q_OBJECT
  public:
    // `channel_label` shows the file's messages; the dialogs belong to `window`.
    WaveformFileCommands(QWidget* window, QLabel* channel_label, WaveView& view,
                         ChannelStore& store, const UiLanguage& language);

    void open();  // File/Open
    void save();  // File/Save
    // What File/Open does with the chosen file.
    void open_at(const QString& path);

    FileDialog* OpenDialog1 = nullptr;
    FileDialog* SaveDialog1 = nullptr;

  private:
    QWidget* window_;
    QLabel* channel_label_;
    WaveView& view_;
    ChannelStore& store_;
    const UiLanguage& language_;
};

}  // namespace lumivex
