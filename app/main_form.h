// The main window: the waveform analyser. This file shows the whole window:
// its controls (Memo1, Label16, ...) and its handlers (N4Click, Timer1Timer,
// ...). Each handler calls the part that owns the work:
//   DeviceLink            (capture/)  HID controller, device list, output report
//   FrameCollector        (capture/)  reports to frames, into the channel store
//   WaveView              (view/)     drawing, memo lines, zoom, channels, readout
//   WaveformFileCommands  (storage/)  File/Open and File/Save
//   SettingsKeeper        (storage/)  the settings file
//   AnalysisView          (view/)     compare, cursors, frames, pictures (menu "Analysis")
// The tester and About windows are reached through their own few calls.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/capture/capture_source.h"
#include "core/capture/channel_store.h"
#include "core/capture/device_rules.h"
#include "core/capture/frame_decoder.h"
#include "core/words/captions.h"

class QLabel;
class QListWidget;
class QPushButton;
class QLineEdit;
class QMenu;
class QMenuBar;
class QAction;
class QPlainTextEdit;
class QScrollBar;
class QStackedWidget;
class QTimer;

namespace lumivex {

class DecodedWindow;
class DeviceLink;
class FileDialog;
class HidBackend;
class HidDevice;
class HidDeviceController;
class AddedLanguages;
class AnalysisView;
class CompareWindow;
class HistogramWindow;
class ImageBox;
class SettingsKeeper;
class SignalExchange;
class TForm1;
class TForm2;
class WaveView;
class WaveformFileCommands;

class TmainForm : public QMainWindow {
    Q_OBJECT
  public:
    TmainForm(ChannelStore& store, UiLanguage& language, QWidget* parent = nullptr);
    ~TmainForm() override;

    // The tester and About windows are created after this one; start-up hands
    // them over as soon as they exist.
    void attach_windows(TForm1* form1, TForm2* form2);

    // How Exit ends the process; tests replace it.
    std::function<void(int code)> end_process;
    // Asked before Exit or closing the window ends the program (records
    // that still wait); false keeps the program running.
    std::function<bool()> may_exit;

    // ---- controls (client area 1012 x 682)
    QWidget* client = nullptr;
    ImageBox* Image1 = nullptr;  // 8800 x 369 waveform canvas
    QScrollBar* ScrollBar1 = nullptr;
    ImageBox* Image4 = nullptr;  // mouse readout
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label16 = nullptr;   // channel label
    QLabel* Image3 = nullptr;    // green ball: connected
    QLabel* Image2 = nullptr;    // red ball: not connected
    QLabel* Label2 = nullptr;    // device status
    QLineEdit* Edit1 = nullptr;  // proportional coefficient
    QLabel* Label3 = nullptr;    // caption of Edit1
    // Hidden capture diagnostics.
    QLabel* Label40 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label17 = nullptr;  // levels drawn in channel 1
    QTimer* Timer1 = nullptr;   // one-shot start-up step
    QTimer* Timer2 = nullptr;   // mouse readout
    // Hidden device-link controls, in PanelMain.
    QWidget* PanelMain = nullptr;
    QPushButton* ReadBtn = nullptr;         // read switch "读": down means reading is wanted
    QLabel* Label1 = nullptr;               // 12 x 12 colour patch, black or red
    QLineEdit* ReportID = nullptr;          // report ID in hexadecimal
    QListWidget* HistoryListBox = nullptr;  // device events and errors
    QListWidget* DevListBox = nullptr;      // one entry per HID device; selected: the box
    QPushButton* Button1 = nullptr;         // "1": mode toggle
    HidDeviceController* HidCtl = nullptr;  // set when the device link starts
    FileDialog* OpenDialog1 = nullptr;
    FileDialog* SaveDialog1 = nullptr;

    // ---- menu bars: MainMenu1 Chinese, MainMenu2 English; one is shown.
    QMenuBar* MainMenu1 = nullptr;
    QMenuBar* MainMenu2 = nullptr;
    QMenuBar* active_menu() const;
    void set_active_menu(QMenuBar* bar);
    // Menu item by its object name ("N4", "MenuItem23", ...).
    QAction* menu_item(std::string_view name) const;

    // Menus of our own, after the fixed menus of the bars: one menu on each
    // bar, named `object_name` on both, with the bar's caption.
    struct MenuPair {
        QMenu* chinese = nullptr;  // on MainMenu1
        QMenu* english = nullptr;  // on MainMenu2
    };
    // `accelerator`: the letter that opens the menu with Alt ('&' before it
    // in the caption, or "(&X)" after a caption without it).
    MenuPair add_menu(std::string_view object_name, const Wording& caption, char accelerator = 0);
    // An item on both menus of a pair; both run `run`. The item of MainMenu1
    // is found by menu_item(object_name).
    void add_menu_item(const MenuPair& menus, std::string_view object_name, const Wording& caption,
                       std::function<void()> run);
    // Marks an item (or a menu's action) of MainMenu2 with its text, so that
    // an added language can replace the caption (retitle_english_bar). The
    // caption is the text followed by `suffix` ("Pronto hex" and "...").
    static void mark_caption(QAction* action, const Wording& caption, std::string_view suffix = {});
    // Sets every marked caption of MainMenu2 to its text in English or the
    // added language in use.
    void retitle_english_bar();
    // The languages of language files ("More languages" menu).
    AddedLanguages& added_languages() { return *added_languages_; }

    // ---- the parts
    DeviceLink& device_link() { return *device_link_; }
    WaveView& wave_view() { return *wave_view_; }
    WaveformFileCommands& waveform_file() { return *waveform_file_; }
    SettingsKeeper& settings() { return *settings_; }
    AnalysisView& analysis() { return *analysis_; }
    CompareWindow* compare_window = nullptr;
    HistogramWindow* histogram_window = nullptr;
    FileDialog* PictureDialog = nullptr;  // where a picture is saved
    SignalExchange& signal_exchange() { return *signal_exchange_; }
    DecodedWindow& decoded_window() { return *decoded_window_; }

    // ---- start-up and shell commands
    void FormCreate();
    void Timer1Timer();
    void N4Click();   // Exit
    void N9Click();   // tester
    void N13Click();  // About

    // ---- settings file. Exit and Close call save_IR_set once.
    void read_ir_set();
    void init_IR_set();
    void save_IR_set();

    // ---- language commands and the caption switch of all windows
    void English1Click();
    void MenuItem22Click();
    void language_set();

    // ---- the capture box's report handler
    void ReceiveReport(const void* device, std::uint8_t report_id, const std::uint8_t* data,
                       std::uint16_t size);

    // ---- a capture from a source other than the box (Source menu): the
    // same path as a box frame from the store on (channel, level line,
    // memo, picture, tester), its carrier kept with the channel.
    void ReceiveCapture(const SourceCapture& capture);

    // ---- the device link's events and hidden controls
    // Creates HidCtl over `backend`; its first scan runs from the message loop.
    void start_device_link(std::shared_ptr<HidBackend> backend);
    void HidCtlArrival(const HidDeviceInfo& device);
    void HidCtlRemoval(const HidDeviceInfo& device);
    void HidCtlDeviceChange();
    bool HidCtlEnumerate(const HidDeviceInfo& device, int index);
    void HidCtlDeviceDataError(HidDevice& device, const HidError& error);
    void ReadBtnClick();
    void Button1Click();
    void write_usb();

    // ---- drawing, zoom, channel commands, Clear wave, mouse readout
    void Draw_all();
    void Drawwave();
    void Clear_little();
    void decode_channel(int ch, int coefficient);
    void N11Click();  // channel 1 .. 4
    void N21Click();
    void N31Click();
    void N41Click();
    void N16Click();    // Clear wave
    void N1001Click();  // zoom 100% .. 1%
    void N501Click();
    void N251Click();
    void N101Click();
    void N51Click();
    void N22Click();
    void N12Click();
    void ScrollBar1Change();
    void Image1MouseMove(int x, int y);
    void Timer2Timer();
    void formMouseMove();

    // ---- waveform file
    void N2Click();  // File/Open
    void N3Click();  // File/Save

    // The text of Memo1 line by line.
    QStringList memo_lines() const;

  Q_SIGNALS:
    // Emitted each time the settings are written.
    void settingsWritten();
    // Emitted when the language switch has set the captions of all windows.
    void languageApplied(lumivex::Language language);
    // Emitted when the device-change monitor reports a change.
    void devicesChanged();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormClose();
    void build_controls();
    void build_device_controls();
    void build_menus();
    void build_parts();
    void build_analysis();
    void add_shortcuts();
    enum class PictureFormat { Png, Svg, Pdf };
    void save_picture(PictureFormat format, bool whole_channel);
    void print_picture();
    void run_menu_command(MenuCommand command);
    void show_frame_trace();
    void apply_captions(Language language);
    void set_coefficient_caption(const QString& text);

    ChannelStore& store_;
    UiLanguage& language_;
    TForm1* form1_ = nullptr;
    TForm2* form2_ = nullptr;
    QStackedWidget* menu_stack_ = nullptr;
    FrameCollector frame_collector_;
    DeviceLink* device_link_ = nullptr;
    WaveView* wave_view_ = nullptr;
    WaveformFileCommands* waveform_file_ = nullptr;
    SettingsKeeper* settings_ = nullptr;
    AnalysisView* analysis_ = nullptr;
    SignalExchange* signal_exchange_ = nullptr;
    DecodedWindow* decoded_window_ = nullptr;
    AddedLanguages* added_languages_ = nullptr;
};

}  // namespace lumivex
