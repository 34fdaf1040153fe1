// The Source menu of the main window (both bars, after the fixed menus):
// "Capture box", checked by default, then every device of every source
// directory that can receive, listed again each time the menu opens and when
// the device-change monitor reports a change (not at the start: a scan can
// take a moment). Choosing a device starts its
// source; its captures enter the window as the box's frames do. A source that
// cannot start or stops by itself says why in the channel label, and the box
// is chosen again.
#pragma once

#include <QObject>
#include <vector>

#include "app/main_form.h"
#include "ui/analyser/source_link.h"

namespace lumivex {

class SourceMenu : public QObject {
    Q_OBJECT
  public:
    SourceMenu(TmainForm& form, SourceLink& link, const UiLanguage& language);

    // Lists the devices again (the menu calls this as it opens).
    void refresh();
    // What the items do.
    void choose_box();
    void choose(const SourceEntry& entry);

    const std::vector<SourceEntry>& listed() const { return listed_; }

  private:
    void fill(QMenu* menu, bool english);
    void show_error(const SourceError& error, const SourceEntry& entry);

    TmainForm& form_;
    SourceLink& link_;
    const UiLanguage& language_;
    TmainForm::MenuPair menus_;
    std::vector<SourceEntry> listed_;
};

}  // namespace lumivex
