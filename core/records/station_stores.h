// What keeps a station's records. The program makes one at start-up over the
// databases it was built with and hands it to the production line window,
// which decides when to open what.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/records/record_store.h"
#include "core/records/server_settings.h"

namespace lumivex {

class StationStores {
  public:
    virtual ~StationStores() = default;

    // Sends the records queued for the line's server, from a thread of its own.
    class Sender {
      public:
        virtual ~Sender() = default;
        // A record was committed: there is something to send.
        virtual void notify() = 0;
        // Why the server does not take the records, if it does not.
        virtual std::optional<RecordError> server_error() const = 0;
    };

    struct Opened {
        std::unique_ptr<RecordStore> store;       // where the station commits
        std::unique_ptr<Sender> sender;           // set when a server takes the records
        std::optional<RecordError> server_error;  // why no sender could be started
    };
    // Opens the station's file (its folder made when missing). With a
    // server, the records are also queued in the file for the server and a
    // sender is started, notified once at its start.
    virtual RecordResult<Opened> open(const std::filesystem::path& file,
                                      const std::optional<ServerSettings>& server) = 0;

    // Reads every record of the line's server when one is given and
    // answers, else of the station's file: on a worker thread, over
    // connections of its own. Empty when the records exist only in the store
    // open() gave (then read that one).
    using Reader =
        std::function<RecordResult<std::vector<Record>>(const std::atomic<bool>& cancelled)>;
    virtual Reader reader(const std::filesystem::path& file,
                          const std::optional<ServerSettings>& server) = 0;
};

// Keeps the records in memory only: a program built without the databases.
class MemoryStationStores : public StationStores {
  public:
    RecordResult<Opened> open(const std::filesystem::path& file,
                              const std::optional<ServerSettings>& server) override;
    Reader reader(const std::filesystem::path& file,
                  const std::optional<ServerSettings>& server) override;
};

}  // namespace lumivex
