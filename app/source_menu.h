// The Source menu of the main window (both bars, after the fixed menus):
// "Capture box", checked by default, then every device of every source
// directory that can receive, listed again each time the menu opens and when
// the device-change monitor reports a change (not at the start). A scan can
// take a moment (a logic analyzer's is a program run): it runs on a thread of
// its own, the menu opens at once with the devices last listed, and its
// items follow when the scan ends. Choosing a device starts its
// source; its captures enter the window as the box's frames do. A source that
// cannot start or stops by itself says why in the channel label, and the box
// is chosen again.
#pragma once

#include <QObject>
#include <QThread>
#include <vector>

#include "app/main_form.h"
#include "ui/analyser/source_link.h"

namespace lumivex {

class SourceMenu : public QObject {
    Q_OBJECT
  public:
    SourceMenu(TmainForm& form, SourceLink& link, const UiLanguage& language);
    // Waits for a scan under way.
    ~SourceMenu() override;

    // Lists them again from a thread of its own (the menu calls this as it
    // opens); a call during a scan asks for one more after it.
    void scan();
    bool scanning() const { return scan_ != nullptr; }
    // What the items do.
    void choose_box();
    void choose(const SourceEntry& entry);

    const std::vector<SourceEntry>& listed() const { return listed_; }

  private:
    void fill(QMenu* menu, bool english);
    void show(std::vector<SourceEntry> entries);
    void show_error(const SourceError& error, const SourceEntry& entry);

    TmainForm& form_;
    SourceLink& link_;
    const UiLanguage& language_;
    TmainForm::MenuPair menus_;
    std::vector<SourceEntry> listed_;
    QThread* scan_ = nullptr;
    bool scan_again_ = false;
};

}  // namespace lumivex
