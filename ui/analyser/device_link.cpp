/*
 * Ties the HID controller to the main window's device controls. device_change rebuilds everything:
 * it frees the device objects, lets the controller enumerate so that enumerate() adds a list entry
 * and a device object per device in the same order, picks the capture box with find_capture_box,
 * shows the status and turns reading on. read_switch_changed then installs or removes the data
 * callback on current_device, which forwards reports to the handler. data_error counts failures
 * until a queued device change starts over.
 */
#include "ui/analyser/device_link.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "adapters/hid/hid_controller.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/widget_style.h"

namespace lumivex {

namespace {

const QColor kConnectedColour(0, 128, 128);
const QColor kNotConnectedColour(255, 0, 0);
const QColor kModePatchOff(Qt::black);
const QColor kModePatchOn(Qt::red);
constexpr int kMaxHistoryLines = 5000;

}  // namespace

DeviceLink::DeviceLink(const DeviceLinkControls& controls, ReportHandler on_report, QObject* parent)
    : QObject(parent), c_(controls), on_report_(std::move(on_report)) {
    set_background_colour(c_.Label1, kModePatchOff);
}

DeviceLink::~DeviceLink() {
    free_device_objects();
}

// The controller is a child of this object, so Qt frees it with the link.
HidDeviceController* DeviceLink::start(std::shared_ptr<HidBackend> backend) {
    HidCtl = new HidDeviceController(std::move(backend), this);
    HidCtl->setObjectName(QStringLiteral("HidCtl"));
    return HidCtl;
}

void DeviceLink::add_history_line(const std::string& line) {
    // The list is never shown; the oldest lines go so that it cannot grow
    // without end when a device keeps failing.
    while (c_.HistoryListBox->count() >= kMaxHistoryLines)
        delete c_.HistoryListBox->takeItem(0);
    c_.HistoryListBox->addItem(qs(line));
    // The newest line becomes the current row.
    c_.HistoryListBox->setCurrentRow(c_.HistoryListBox->count() - 1);
}

void DeviceLink::arrival(const HidDeviceInfo& device) {
    add_history_line(arrival_line(device.vendor_id, device.product_id));
}

void DeviceLink::removal(const HidDeviceInfo& device) {
    add_history_line(removal_line(device_display_name(device)));
}

// Every error is logged, but only errors on the device being read count; each good report resets
// the count in the callback installed below.
void DeviceLink::data_error(HidDevice& device, const HidError& error) {
    add_history_line(read_error_line(error));
    if (&device != current_device)
        return;
    if (++read_errors_in_a_row_ < kPersistentReadErrors)
        return;
    read_errors_in_a_row_ = 0;
    // Not from within the device's own delivery: the change frees it.
    QMetaObject::invokeMethod(this, &DeviceLink::device_change, Qt::QueuedConnection);
}

void DeviceLink::free_device_objects() {
    // Cleared first because it points at one of the objects about to be freed.
    current_device = nullptr;
    // Freeing a device object stops and joins its read thread.
    devices_.clear();
    if (c_.DevListBox != nullptr)
        c_.DevListBox->clear();
}

void DeviceLink::device_change() {
    read_errors_in_a_row_ = 0;
    free_device_objects();
    if (HidCtl != nullptr)
        HidCtl->enumerate();

    std::vector<std::string> names;
    for (int i = 0; i < c_.DevListBox->count(); ++i)
        names.push_back(to_std(c_.DevListBox->item(i)->text()));
    // A negative result clears the list selection and shows the not-connected status.
    const int box = find_capture_box(names);
    c_.DevListBox->setCurrentRow(box);
    show_status(box >= 0);

    // Reading is wanted again after every change; read_switch_changed then hooks the chosen device
    // or leaves none.
    c_.ReadBtn->setChecked(true);
    read_switch_changed();
}

void DeviceLink::show_status(bool connected) {
    connected_ = connected;
    c_.Label2->setText(qs(connected ? kStatusConnected : kStatusNotConnected));
    set_text_colour(c_.Label2, connected ? kConnectedColour : kNotConnectedColour);
    c_.Image3->setVisible(connected);
    c_.Image2->setVisible(!connected);
    c_.Label2->adjustSize();
}

bool DeviceLink::enumerate(const HidDeviceInfo& device, int index) {
    c_.DevListBox->addItem(qs(device_display_name(device)));
    // Keeps one device object per list entry in list order, which device_of_entry relies on.
    devices_.push_back(HidCtl->check_out_by_index(index));
    return true;
}

HidDevice* DeviceLink::device_of_entry(int index) const {
    if (index < 0 || index >= static_cast<int>(devices_.size()))
        return nullptr;
    return devices_[static_cast<std::size_t>(index)].get();
}

void DeviceLink::read_switch_changed() {
    // Cleared first so that an empty list or no selection leaves no device being read.
    current_device = nullptr;
    if (c_.DevListBox->count() == 0 || c_.DevListBox->currentRow() < 0)
        return;
    current_device = device_of_entry(c_.DevListBox->currentRow());
    if (current_device == nullptr)
        return;
    // Without read-write access, the switch is put back up and any open error is logged.
    if (!current_device->has_read_write_access()) {
        c_.ReadBtn->setChecked(false);
        if (current_device->open_error()) {
            add_history_line(open_error_line(device_display_name(current_device->info()),
                                             *current_device->open_error()));
        }
        return;
    }
    if (c_.ReadBtn->isChecked()) {
        current_device->set_on_data(
            [this](HidDevice& d, std::uint8_t id, const std::uint8_t* data, std::uint16_t size) {
                read_errors_in_a_row_ = 0;
                on_report_(d, id, data, size);
            });
    } else {
        current_device->set_on_data(nullptr);
    }
}

void DeviceLink::toggle_mode() {
    // Ignored while no capture box is connected.
    if (!connected_)
        return;
    // The patch shows the mode: red sends mode byte 1 and black sends 2, with the zero byte
    // cleared.
    mode_patch_red_ = !mode_patch_red_;
    set_background_colour(c_.Label1, mode_patch_red_ ? kModePatchOn : kModePatchOff);
    out_report[kOutReportModeByte] = mode_patch_red_ ? 1 : 2;
    out_report[kOutReportZeroByte] = 0;
    write_usb();
}

void DeviceLink::write_usb() {
    if (current_device == nullptr)
        return;
    // The report ID box is parsed and rewritten in its normalised form before the bytes are sized
    // to the device's output report length.
    out_report[0] = parse_report_id(to_std(c_.ReportID->text()));
    c_.ReportID->setText(qs(report_id_text(out_report[0])));
    const std::vector<std::uint8_t> bytes =
        output_report_bytes(out_report, current_device->output_report_length());
    if (auto error = current_device->write_report(bytes))
        add_history_line(write_error_line(*error));
}

}  // namespace lumivex
