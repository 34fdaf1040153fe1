// The main window's device link: finds the capture box among the HID devices,
// shows whether it is connected and attaches ReceiveReport to it.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/main_form.h"
#include "app/qt_text.h"
#include "capture/hid_controller.h"

namespace lumivex {

namespace {

// Label2's text colours for the two link states set in HidCtlDeviceChange.
const QColor kConnectedColour(0, 128, 128);
const QColor kNotConnectedColour(255, 0, 0);
constexpr int kMaxHistoryLines = 5000;

// WindowText colours a label's text; set_patch_colour below sets Window instead, which shows only
// because Label1 fills its background.
void set_text_colour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void set_patch_colour(QLabel* patch, const QColor& colour) {
    QPalette p = patch->palette();
    p.setColor(QPalette::Window, colour);
    patch->setPalette(p);
}

}  // namespace

// Label1 is a 12x12 patch whose black or red background is also the mode state that Button1Click
// toggles; ReadBtn is checkable, and its checked state decides in ReadBtnClick whether reports are
// delivered.
void TmainForm::build_device_controls() {
    ReadBtn = new QPushButton(QStringLiteral("读"), PanelMain);
    ReadBtn->setObjectName(QStringLiteral("ReadBtn"));
    ReadBtn->setCheckable(true);
    connect(ReadBtn, &QPushButton::clicked, this, [this] { ReadBtnClick(); });

    Label1 = new QLabel(PanelMain);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedSize(12, 12);
    Label1->setAutoFillBackground(true);
    set_patch_colour(Label1, Qt::black);

    ReportID = new QLineEdit(PanelMain);
    ReportID->setObjectName(QStringLiteral("ReportID"));

    HistoryListBox = new QListWidget(PanelMain);
    HistoryListBox->setObjectName(QStringLiteral("HistoryListBox"));
    DevListBox = new QListWidget(PanelMain);
    DevListBox->setObjectName(QStringLiteral("DevListBox"));

    Button1 = new QPushButton(QStringLiteral("1"), PanelMain);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Each controller event is forwarded to the matching HidCtl handler of this form; the form is the
// controller's Qt parent.
void TmainForm::start_device_link(std::shared_ptr<HidBackend> backend) {
    HidCtl = new HidDeviceController(std::move(backend), this);
    HidCtl->setObjectName(QStringLiteral("HidCtl"));
    HidCtl->OnArrival = [this](const HidDeviceInfo& d) { HidCtlArrival(d); };
    HidCtl->OnRemoval = [this](const HidDeviceInfo& d) { HidCtlRemoval(d); };
    HidCtl->OnDeviceChange = [this] { HidCtlDeviceChange(); };
    HidCtl->OnEnumerate = [this](const HidDeviceInfo& d, int i) { return HidCtlEnumerate(d, i); };
    HidCtl->OnDeviceDataError = [this](HidDevice& d, const HidError& e) {
        HidCtlDeviceDataError(d, e);
    };
}

void TmainForm::add_history_line(const std::string& line) {
    // The list is never shown; the oldest lines go so that it cannot grow
    // without end when a device keeps failing.
    while (HistoryListBox->count() >= kMaxHistoryLines)
        delete HistoryListBox->takeItem(0);
    HistoryListBox->addItem(qs(line));
    // Selecting the last row keeps the newest line current.
    HistoryListBox->setCurrentRow(HistoryListBox->count() - 1);
}

void TmainForm::HidCtlArrival(const HidDeviceInfo& device) {
    add_history_line(arrival_line(device.vendor_id, device.product_id));
}

void TmainForm::HidCtlRemoval(const HidDeviceInfo& device) {
    add_history_line(removal_line(device_display_name(device)));
}

void TmainForm::HidCtlDeviceDataError(HidDevice& /*device*/, const HidError& error) {
    add_history_line(read_error_line(error));
}

// current_device is cleared first because it points into dev_list_devices_, whose objects the
// clear below frees.
void TmainForm::free_device_objects() {
    current_device = nullptr;
    // Freeing a device object stops and joins its read thread.
    dev_list_devices_.clear();
    if (DevListBox != nullptr)
        DevListBox->clear();
}

// A device change rebuilds everything: the old objects are freed, Enumerate refills DevListBox and
// dev_list_devices_ through HidCtlEnumerate, and the names are searched for the capture box.
// Selection, status text and images follow, and then ReadBtn is checked and ReadBtnClick runs, so
// a box that was found is attached to ReceiveReport straight away.
void TmainForm::HidCtlDeviceChange() {
    free_device_objects();
    if (HidCtl != nullptr)
        HidCtl->Enumerate();

    std::vector<std::string> names;
    // Rows of DevListBox and entries of dev_list_devices_ are both appended by HidCtlEnumerate in
    // the same order, so the row index that is found also picks the device object.
    for (int i = 0; i < DevListBox->count(); ++i)
        names.push_back(to_std(DevListBox->item(i)->text()));
    const int box = find_capture_box(names);
    if (box >= 0) {
        DevListBox->setCurrentRow(box);
        Label2->setText(qs(kStatusConnected));
        set_text_colour(Label2, kConnectedColour);
        Image3->show();
        Image2->hide();
    } else {
        // With no box, row -1 makes ReadBtnClick return with current_device null.
        DevListBox->setCurrentRow(-1);
        Label2->setText(qs(kStatusNotConnected));
        set_text_colour(Label2, kNotConnectedColour);
        Image3->hide();
        Image2->show();
    }
    Label2->adjustSize();

    ReadBtn->setChecked(true);
    ReadBtnClick();
}

// Called once per device during Enumerate; it keeps the list row and the device object at the same
// index.
bool TmainForm::HidCtlEnumerate(const HidDeviceInfo& device, int index) {
    DevListBox->addItem(qs(device_display_name(device)));
    dev_list_devices_.push_back(HidCtl->CheckOutByIndex(index));
    return true;
}

// Indices out of range, including -1 for no selection, give nullptr.
HidDevice* TmainForm::device_of_entry(int index) const {
    if (index < 0 || index >= static_cast<int>(dev_list_devices_.size()))
        return nullptr;
    return dev_list_devices_[static_cast<std::size_t>(index)].get();
}

void TmainForm::ReadBtnClick() {
    // Reset first so that every early return leaves no device selected.
    current_device = nullptr;
    if (DevListBox->count() == 0 || DevListBox->currentRow() < 0)
        return;
    current_device = device_of_entry(DevListBox->currentRow());
    if (current_device == nullptr)
        return;
    // Without read/write access the button is unchecked, and the open error, when there is one,
    // goes to the history.
    if (!current_device->HasReadWriteAccess()) {
        ReadBtn->setChecked(false);
        if (current_device->open_error()) {
            add_history_line(open_error_line(device_display_name(current_device->info()),
                                             *current_device->open_error()));
        }
        return;
    }
    // Checked attaches ReceiveReport as the device's data handler; unchecked detaches it.
    if (ReadBtn->isChecked()) {
        current_device->setOnData(
            [this](HidDevice& d, std::uint8_t id, const std::uint8_t* data, std::uint16_t size) {
                ReceiveReport(&d, id, data, size);
            });
    } else {
        current_device->setOnData(nullptr);
    }
}

// Acts only while Label2 shows connected. The patch colour is the toggle: black turns red and sets
// mode byte 1, red turns black and sets mode byte 2; the zero byte is cleared and the report is
// sent.
void TmainForm::Button1Click() {
    if (Label2->text() != qs(kStatusConnected))
        return;
    if (Label1->palette().color(QPalette::Window) == QColor(Qt::black)) {
        set_patch_colour(Label1, Qt::red);
        out_report[kOutReportModeByte] = 1;
    } else {
        set_patch_colour(Label1, Qt::black);
        out_report[kOutReportModeByte] = 2;
    }
    out_report[kOutReportZeroByte] = 0;
    write_usb();
}

// Does nothing without a selected device. The report id is parsed from ReportID and written back
// from the parsed value, so the box shows the id that is sent; output_report_bytes sizes the bytes
// to the device's output report length, and a write error goes to the history.
void TmainForm::write_usb() {
    if (current_device == nullptr)
        return;
    out_report[0] = parse_report_id(to_std(ReportID->text()));
    ReportID->setText(qs(report_id_text(out_report[0])));
    const std::vector<std::uint8_t> bytes =
        output_report_bytes(out_report, current_device->OutputReportLength());
    if (auto error = current_device->WriteFile(bytes))
        add_history_line(write_error_line(*error));
}

}  // namespace lumivex
