/*
 * Turns a source error into worded text, and links the window to the capture device it has chosen.
 * choose stops whatever runs, opens a capture from the entry's directory and starts it with a sink
 * whose two callbacks post their work to this object's thread. generation_ is the counter those
 * posted calls compare against, so work from an earlier choice drops itself. stop_running raises
 * it, stops and drops the source and clears chosen_; it runs on every choice, on choose_box, on a
 * source's own stop and in the destructor.
 */
#include "ui/analyser/source_link.h"

#include <QMetaObject>
#include <utility>

#include "core/words/source_texts.h"

namespace lumivex {

std::string describe_source_error(const SourceError& error, const std::string& device,
                                  Language language) {
    // Kind::Failed keeps this generic wording.
    const Wording* words = &kSourceFailed;
    switch (error.kind) {
        case SourceError::Kind::NotFound:
            words = &kSourceNotFound;
            break;
        case SourceError::Kind::NotPermitted:
            words = &kSourceNotPermitted;
            break;
        case SourceError::Kind::Busy:
            words = &kSourceBusy;
            break;
        case SourceError::Kind::Unplugged:
            words = &kSourceUnplugged;
            break;
        case SourceError::Kind::NotSupported:
            words = &kSourceNotSupported;
            break;
        case SourceError::Kind::Failed:
            break;
    }
    std::string text = fill_in(words->in(language), {device, error.message});
    // Trailing spaces of the filled-in wording are trimmed; text made only of spaces becomes
    // empty.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

SourceLink::SourceLink(Directories directories, QObject* parent)
    : QObject(parent), directories_(std::move(directories)) {}

SourceLink::~SourceLink() {
    stop_running();
}

std::vector<SourceEntry> SourceLink::entries_of(const Directories& directories) {
    std::vector<SourceEntry> all;
    // d is kept in each entry so choose and open_sender can find the directory again; a null
    // directory is skipped but still uses up its index.
    for (std::size_t d = 0; d < directories.size(); ++d) {
        if (directories[d] == nullptr)
            continue;
        for (SourceDevice& device : directories[d]->devices())
            all.push_back({d, std::move(device)});
    }
    return all;
}

void SourceLink::stop_running() {
    // Raised before the stop, so every hand-over the old source already queued finds a newer
    // generation and drops itself.
    ++generation_;
    if (running_ != nullptr)
        running_->stop();
    running_.reset();
    chosen_.reset();
}

void SourceLink::choose_box() {
    stop_running();
}

std::optional<SourceError> SourceLink::choose(const SourceEntry& entry) {
    stop_running();
    // chosen_ is already empty here, so a failure leaves the box chosen.
    if (entry.directory >= directories_.size() || directories_[entry.directory] == nullptr)
        return SourceError{SourceError::Kind::NotFound, 0, entry.device.id};
    std::unique_ptr<CaptureSource> source =
        directories_[entry.directory]->open_capture(entry.device.id);
    if (source == nullptr)
        return SourceError{SourceError::Kind::NotSupported, 0, {}};
    // The source calls the sink from its own thread, never after stop()
    // returned (which the destructor waits for): each call only posts the
    // value to this thread, where the generation tells whether the device is
    // still the one chosen. A posted call dies with this object.
    const int generation = generation_;
    CaptureSink sink;
    sink.captured = [this, generation](SourceCapture capture) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, capture = std::move(capture)] {
                // A capture of a superseded choice, or one with no `captured` set, is dropped.
                if (generation_ == generation && captured)
                    captured(capture);
            },
            Qt::QueuedConnection);
    };
    sink.stopped = [this, generation, entry](SourceError error) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, entry, error = std::move(error)] {
                if (generation_ != generation)
                    return;
                // The link goes back to the box first, so chosen() is empty while `stopped` runs.
                stop_running();
                if (stopped)
                    stopped(error, entry);
            },
            Qt::QueuedConnection);
    };
    if (std::optional<SourceError> failed = source->start(std::move(sink))) {
        // Anything the sink posted before the failed start is discarded; running_ and chosen_ stay
        // empty.
        ++generation_;
        return failed;
    }
    running_ = std::move(source);
    chosen_ = entry;
    return std::nullopt;
}

std::unique_ptr<SignalSender> SourceLink::open_sender(const SourceEntry& entry) const {
    if (entry.directory >= directories_.size() || directories_[entry.directory] == nullptr)
        return nullptr;
    // Opening a sender leaves the running source and chosen_ untouched.
    return directories_[entry.directory]->open_sender(entry.device.id);
}

}  // namespace lumivex
