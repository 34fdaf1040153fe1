/*
 * Keeps the Chinese and English copies of the Source menu in step with the devices that the source
 * link's directories report. A scan lists the directories on a low-priority thread and hands the
 * entries back through a shared vector. When the scan ends, only the devices that can receive are
 * kept, and both menus are rebuilt. A scan asked for while one runs is done once more afterwards.
 * Choosing an item goes through the link and then rebuilds both menus for their check marks.
 * Errors from choosing, or from a source that stops, are written to the channel label.
 */
#include "app/source_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <string>

#include "core/words/source_texts.h"
#include "ui/widgets/qt_text.h"

namespace lumivex {

namespace {

// The object name of a device's item: "Source_" and the device's id.
QString item_name(const SourceDevice& device) {
    return QStringLiteral("Source_") + qs(device.id);
}

}  // namespace

SourceMenu::SourceMenu(TmainForm& form, SourceLink& link, const UiLanguage& language)
    : QObject(&form), form_(form), link_(link), language_(language) {
    menus_ = form_.add_menu("SourceMenu", kSourceMenu, 'O');
    for (QMenu* menu : {menus_.chinese, menus_.english})
        connect(menu, &QMenu::aboutToShow, this, [this] { scan(); });
    connect(&form_, &TmainForm::devicesChanged, this, [this] { scan(); });
    // The link reports captures and stops through these callbacks. A stop shows the reason and
    // then rescans, since the device list may have changed.
    link_.captured = [this](const SourceCapture& capture) { form_.ReceiveCapture(capture); };
    link_.stopped = [this](const SourceError& error, const SourceEntry& entry) {
        show_error(error, entry);
        scan();
    };
    // The devices are asked for when the menu first opens: a scan can take
    // a moment, which the start does not wait for.
    fill(menus_.chinese, false);
    fill(menus_.english, true);
}

SourceMenu::~SourceMenu() {
    // Waits so that the scan thread has ended before the menu that started it is gone.
    if (scan_ != nullptr)
        scan_->wait();
}

void SourceMenu::scan() {
    // Only one scan runs at a time, and further requests collapse into one flag. Three calls
    // during a scan therefore give one more scan, not three.
    if (scan_ != nullptr) {
        scan_again_ = true;
        return;
    }
    // The result vector is shared by the thread and the finished handler. The directories are
    // copied into the thread's lambda rather than read from the link on the thread.
    auto found = std::make_shared<std::vector<SourceEntry>>();
    scan_ = QThread::create([directories = link_.directories(), found] {
        *found = SourceLink::entries_of(directories);
    });
    connect(scan_, &QThread::finished, this, [this, found] {
        // The thread object is still emitting this signal, so it is deleted later. Clearing scan_
        // before the rescan lets that rescan start a new thread.
        scan_->deleteLater();
        scan_ = nullptr;
        show(std::move(*found));
        if (scan_again_) {
            scan_again_ = false;
            scan();
        }
    });
    scan_->start(QThread::LowPriority);
}

void SourceMenu::show(std::vector<SourceEntry> entries) {
    listed_.clear();
    for (SourceEntry& entry : entries) {
        // Devices that cannot receive are dropped, so listed_ holds only receiving ones.
        if (entry.device.can_receive)
            listed_.push_back(std::move(entry));
    }
    fill(menus_.chinese, false);
    fill(menus_.english, true);
}

void SourceMenu::fill(QMenu* menu, bool english) {
    menu->clear();
    const std::optional<SourceEntry>& chosen = link_.chosen();
    QAction* box = menu->addAction(qs(english ? kSourceBoxItem.en : kSourceBoxItem.zh));
    box->setObjectName(QStringLiteral("SourceBox"));
    box->setCheckable(true);
    // The box is checked exactly when the link has no chosen device.
    box->setChecked(!chosen.has_value());
    connect(box, &QAction::triggered, this, [this] { choose_box(); });
    if (english) {
        TmainForm::mark_caption(box, kSourceBoxItem);
        form_.retitle_english_bar();
    }
    menu->addSeparator();
    if (listed_.empty()) {
        QAction* none = menu->addAction(qs(english ? kSourceNoDevice.en : kSourceNoDevice.zh));
        none->setObjectName(QStringLiteral("SourceNoDevice"));
        none->setEnabled(false);
        if (english)
            TmainForm::mark_caption(none, kSourceNoDevice);
    }
    for (const SourceEntry& entry : listed_) {
        QAction* item = menu->addAction(qs(entry.device.label));
        item->setObjectName(item_name(entry.device));
        item->setCheckable(true);
        // A device counts as chosen only when both its directory and its id match, since two
        // directories may report the same id.
        item->setChecked(chosen && chosen->directory == entry.directory &&
                         chosen->device.id == entry.device.id);
        // The entry is copied into the lambda because listed_ is cleared and refilled on the next
        // scan.
        connect(item, &QAction::triggered, this, [this, entry] { choose(entry); });
    }
}

void SourceMenu::choose_box() {
    link_.choose_box();
    fill(menus_.chinese, false);  // the check marks; the devices are as listed
    fill(menus_.english, true);
}

void SourceMenu::choose(const SourceEntry& entry) {
    // The menus are rebuilt whether or not choosing failed, so the marks follow what the link now
    // holds.
    if (std::optional<SourceError> failed = link_.choose(entry))
        show_error(*failed, entry);
    fill(menus_.chinese, false);  // the check marks; the devices are as listed
    fill(menus_.english, true);
}

void SourceMenu::show_error(const SourceError& error, const SourceEntry& entry) {
    const Language language = language_.language();
    // The text is the described error followed by the back-to-box note, in the language current
    // when the error is shown.
    const std::string text = describe_source_error(error, entry.device.label, language) + " " +
                             std::string(kSourceBackToBox.in(language));
    form_.Label16->setText(qs(text));
}

}  // namespace lumivex
