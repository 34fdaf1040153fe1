// Where the main window's captures come from: the capture box (the default)
// or a device of one of the source directories (Linux IR devices, sigrok-cli
// ...). The chosen device's source runs on its own thread; each capture and
// its end are handed over to this object's thread, where `captured` and
// `stopped` run. A capture of a device no longer chosen is dropped.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/capture_source.h"
#include "core/text/words.h"

namespace lumivex {

// One device of one directory, as the Source menu and the Send window list it.
struct SourceEntry {
    std::size_t directory = 0;  // index into the directories
    SourceDevice device;
};

// The words for a source's error: what happened to `device` (its label) and
// the system's own text.
std::string describe_source_error(const SourceError& error, const std::string& device,
                                  Language language);

class SourceLink : public QObject {
    Q_OBJECT
  public:
    using Directories = std::vector<std::shared_ptr<SourceDirectory>>;
    SourceLink(Directories directories, QObject* parent);
    // The running source stops before the link goes.
    ~SourceLink() override;

    // Every device of every directory, asked again on each call.
    std::vector<SourceEntry> entries() const { return entries_of(directories_); }
    // The same from any thread: a scan may take a moment (a logic analyzer's
    // is a program run), and the directories list from any thread.
    static std::vector<SourceEntry> entries_of(const Directories& directories);
    const Directories& directories() const { return directories_; }

    // Starts capturing from `entry`'s device (the one running stops first);
    // the error when it cannot start, the box being chosen again then.
    std::optional<SourceError> choose(const SourceEntry& entry);
    // Back to the capture box: the running source stops.
    void choose_box();
    // The device chosen; none while the box is.
    const std::optional<SourceEntry>& chosen() const { return chosen_; }

    // A sender for `entry`'s device, null where it cannot send.
    std::unique_ptr<SignalSender> open_sender(const SourceEntry& entry) const;

    // Run on this object's thread.
    std::function<void(const SourceCapture& capture)> captured;
    // The chosen source ended by itself (the box is chosen again before this runs).
    std::function<void(const SourceError& error, const SourceEntry& entry)> stopped;

  private:
    void stop_running();

    Directories directories_;
    std::unique_ptr<CaptureSource> running_;
    std::optional<SourceEntry> chosen_;
    // Raised on every choice: hand-overs of an earlier choice are dropped.
    int generation_ = 0;
};

}  // namespace lumivex
