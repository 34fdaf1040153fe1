/*
 * Simulates production-line stations writing records against a PostgreSQL records server and
 * reports the run as one line of JSON. simulate_line picks a random run id for the station-name
 * prefix and the scratch folder. It then runs the stations either in this process through
 * run_group, or split over forked workers through run_workers; the workers agree a common start
 * over pipes and send back their GroupOutcome in a fixed binary order. Each station commits to its
 * own SQLite file, and a RecordSender forwards the queue through MeasuredServer, which times
 * delivery and fakes the outage. The merged results, server CPU from /proc and the server's counts
 * for the prefix give lost and duplicate figures.
 */
#include "cli/line_command.h"

#include <CLI/CLI.hpp>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

#include "adapters/postgres/postgres_store.h"
#include "adapters/sqlite/line_store.h"
#include "adapters/sqlite/sqlite_store.h"
#include "cli/command_registry.h"

namespace lumivex {

namespace {

using Steady = std::chrono::steady_clock;
using Code = RecordError::Code;

// Returns wall-clock milliseconds since the epoch, the same scale as record.time.utc_ms that it is
// compared with and subtracted from. steady_clock time points would not be comparable with those
// values.
std::int64_t utc_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What all stations share: the outage switch and the latest moment a record
// made before the outage's end reached the server.
struct Shared {
    std::string url;
    // Both MeasuredServer::commit_all and the connection factory read this flag. During the
    // outage, held connections and new connections fail alike.
    std::atomic<bool> outage{false};
    // 0 means no outage has ended yet. Until it is set, MeasuredServer does not track outage
    // deliveries.
    std::atomic<std::int64_t> outage_end_utc_ms{0};
    // Only ever raised, to a running maximum, by any sender thread.
    std::atomic<std::int64_t> last_outage_delivery_utc_ms{0};
};

// Per station; each vector is written by one thread only and read after the
// threads are gone.
struct StationStats {
    std::vector<double> verdict_ms;   // the tester's thread
    std::vector<double> delivery_ms;  // the sender's thread
    // Counts the records the tester kept. It also serves as the serial of the next record.
    long long made = 0;
    long long set_aside = 0;
};

// The real server store, measured, and cut off during a simulated outage.
class MeasuredServer : public RecordStore {
  public:
    // Takes ownership of the connection. shared and stats are run_group locals, and the senders
    // that own this object are cleared before run_group returns.
    MeasuredServer(std::unique_ptr<PostgresRecordStore> real, Shared& shared, StationStats& stats)
        : real_(std::move(real)), shared_(shared), stats_(stats) {}

    RecordStatus commit(const Record& record) override {
        // A single commit goes through commit_all, so the outage check and the timing apply the
        // same way.
        return commit_all(std::span<const Record>(&record, 1));
    }
    RecordStatus commit_all(std::span<const Record> records) override {
        // Refuses before touching the real store. During a simulated outage nothing reaches the
        // server, and the sender gets the same ServerUnreachable code as from a real failure.
        if (shared_.outage.load())
            return RecordError{Code::ServerUnreachable, shared_.url, 0, {}, "simulated outage"};
        // Failures from the real store pass through unmeasured. Only committed records get a
        // delivery time.
        auto kept = real_->commit_all(records);
        if (!kept)
            return kept;
        const std::int64_t now = utc_now_ms();
        const std::int64_t outage_end = shared_.outage_end_utc_ms.load();
        for (const Record& record : records) {
            // Delivery time is the commit moment minus the record's creation time. For example, a
            // record made at 1000 ms and committed at 1350 ms gives 350 ms.
            stats_.delivery_ms.push_back(static_cast<double>(now - record.time.utc_ms));
            // Once an outage has ended, every record created before its end that is delivered now
            // moves the drain mark. Records delivered while outage_end is still 0 are not counted.
            if (outage_end != 0 && record.time.utc_ms < outage_end) {
                std::int64_t seen = shared_.last_outage_delivery_utc_ms.load();
                // Lock-free maximum. compare_exchange_weak reloads seen on failure, and the loop
                // stops as soon as seen is no longer below now.
                while (seen < now &&
                       !shared_.last_outage_delivery_utc_ms.compare_exchange_weak(seen, now)) {
                }
            }
        }
        return Ok{};
    }
    RecordResult<std::vector<Record>> query(const RecordQuery& query) override {
        // Queries pass straight through, unmeasured and unaffected by the outage flag.
        return real_->query(query);
    }

  private:
    std::unique_ptr<PostgresRecordStore> real_;
    Shared& shared_;
    StationStats& stats_;
};

// Nearest-rank percentiles: rank = ceil(q·n), clamped to 1..n and counted from 1. With 10 values,
// p50 is the 5th value; p99 has rank ceil(9.9) = 10, so it equals max. Empty input gives a default
// Percentiles. The vector is taken by value because it is sorted.
Percentiles percentiles(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        const auto rank =
            static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
        return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
    };
    return {at(0.5), at(0.99), values.back()};
}

// CPU ticks of a local PostgreSQL server: its postmaster (with the backends
// that have ended) and the processes it runs now.
struct ServerProcesses {
    int postmaster = 0;

    // Reads /proc/<pid>/stat. The process name may contain spaces or parentheses, so it is cut
    // between the first '(' and the last ')', and the rest is split on whitespace. An unreadable
    // or absent process gives nullopt.
    static std::optional<std::vector<std::string>> stat_fields(int pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(in, text))
            return std::nullopt;
        const auto close = text.rfind(')');
        const auto open = text.find('(');
        if (close == std::string::npos || open == std::string::npos)
            return std::nullopt;
        std::vector<std::string> fields{text.substr(open + 1, close - open - 1)};  // comm
        std::istringstream rest(text.substr(close + 1));
        for (std::string field; rest >> field;)
            fields.push_back(field);
        return fields;  // [0] comm, [1] state, [2] ppid, ... [12] utime ... [15] cstime
    }
    // Accepts the pid only when both it and its parent are named postgres, and takes the parent as
    // the postmaster. Otherwise the server is treated as not local, and no CPU figure is reported.
    static std::optional<ServerProcesses> find(int backend) {
#if defined(_WIN32)
        (void)backend;
        return std::nullopt;  // no /proc: the server's CPU is not read
#endif
        const auto own = stat_fields(backend);
        // A stat line shorter than 16 fields cannot hold the time fields that ticks reads.
        if (!own || (*own)[0] != "postgres" || own->size() < 16)
            return std::nullopt;
        const int parent = std::stoi((*own)[2]);
        const auto master = stat_fields(parent);
        if (!master || (*master)[0] != "postgres")
            return std::nullopt;
        return ServerProcesses{parent};
    }
    // Sums the postmaster's utime, stime, cutime and cstime, since the child fields hold its ended
    // backends. It adds utime and stime of each live process whose parent is the postmaster. The
    // result is in clock ticks, so only the difference between two calls means anything.
    long long ticks() const {
        long long total = 0;
        if (const auto master = stat_fields(postmaster); master && master->size() >= 16) {
            for (int i = 12; i <= 15; ++i)
                total += std::stoll((*master)[static_cast<std::size_t>(i)]);
        }
        std::error_code error;
        // The error_code overload means an unreadable /proc leaves only the postmaster's share
        // instead of throwing.
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            // Only numeric entries are processes. A process that ends between listing and reading
            // fails stat_fields and is skipped.
            if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
                continue;
            const auto fields = stat_fields(std::stoi(name));
            if (!fields || fields->size() < 16 || std::stoi((*fields)[2]) != postmaster)
                continue;
            total += std::stoll((*fields)[12]) + std::stoll((*fields)[13]);
        }
        return total;
    }
};

// A capture of an NEC-like key, as a station records it.
Record template_record() {
    // Every station sends copies of this record, with id, time, serial and station filled in for
    // each record.
    Record record;
    record.kind = RecordKind::Capture;
    record.operator_name = "simulated";
    record.test_file = "simulated.txt";
    record.test_file_sha256 = std::string(64, '0');
    record.verdict = Verdict::Pass;
    record.pass_range_percent = 20;
    record.judged_key = KeyRef{3, "VOL+"};
    record.keys_matched = {KeyRef{3, "VOL+"}};
    record.levels = {9000, 4500};
    // Builds 67 levels in all: the 9000/4500 pair, then 32 pairs of 560 followed by 1690 (bits 0,
    // 3, 6, ...) or 560, then a final 560.
    for (int bit = 0; bit < 32; ++bit) {
        record.levels.push_back(560);
        record.levels.push_back(bit % 3 == 0 ? 1690 : 560);
    }
    record.levels.push_back(560);
    record.worst_deviation_percent = 4.5;
    record.worst_level = 2;
    return record;
}

// Each station holds a SQLite file and may hold a server connection, so up to 20000 stations can
// exceed the default descriptor limit. The soft limit is raised to the hard limit, and a failure
// is ignored.
void raise_file_limit() {
#if !defined(_WIN32)
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

// Converts the ticks from ServerProcesses::ticks into seconds for the CPU percentage.
double clock_ticks_per_second() {
#if defined(_WIN32)
    return 100;
#else
    return static_cast<double>(sysconf(_SC_CLK_TCK));
#endif
}

// Formats with a fixed number of decimals; for example, fixed(12.34, 1) gives "12.3". Used for the
// JSON and the log figures.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

namespace {

// What one group of stations (this process's, or a worker process's) made and
// measured.
struct GroupOutcome {
    long long made = 0;
    long long set_aside = 0;
    // Stations whose tester or line store could not be opened.
    int failures = 0;
    // 0 when no outage ended in this group.
    std::int64_t outage_end_utc_ms = 0;
    std::int64_t last_outage_delivery_utc_ms = 0;
    std::vector<double> verdict_ms;
    std::vector<double> delivery_ms;
    // Lines the group would report, kept so that simulate_line can print each distinct line once
    // across all groups.
    std::string log;
    double ready_s = 0;  // from the start of the group's setup until its stations were ready
};

// The moments of a run, the same for every group: its start and outage.
struct Schedule {
    Steady::time_point start;
    // Both outage fields are empty when no --outage-at was given.
    std::optional<Steady::time_point> outage_from;
    std::optional<Steady::time_point> outage_to;
    Steady::time_point end;
};

// Turns the option seconds into steady time points after start. For example, start S with
// outage_at 10 and outage_for 5 gives an outage from S+10 s to S+15 s, and the end is S plus the
// run's seconds.
Schedule schedule_from(const LineSimulateOptions& options, Steady::time_point start) {
    const auto after = [&](double seconds) {
        return start +
               std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
    };
    Schedule schedule;
    schedule.start = start;
    schedule.end = after(options.seconds);
    if (options.outage_at_s) {
        schedule.outage_from = after(*options.outage_at_s);
        schedule.outage_to = after(*options.outage_at_s + options.outage_for_s);
    }
    return schedule;
}

// Stations first .. first + count - 1: their files, senders and testers, run
// on the schedule that `agree_start` gives once all of them are ready; then
// their queues are left to drain. `every_second` is called with each second
// of the run (by the group that drives the run).
GroupOutcome run_group(const LineSimulateOptions& options, std::size_t first, std::size_t count,
                       const std::string& prefix, const std::filesystem::path& scratch,
                       const std::function<Steady::time_point()>& agree_start,
                       const std::function<void(int)>& every_second) {
    GroupOutcome outcome;
    std::ostringstream err;
    // Each group has its own Shared, so in multi-process runs every worker switches its own outage
    // on the same agreed schedule.
    Shared shared;
    shared.url = options.db;
    std::random_device seed;
    std::mt19937 random(seed());

    // Sized up front, and each station thread writes only its own index, so these vectors need no
    // locking.
    std::vector<StationStats> stats(count);
    std::vector<std::unique_ptr<SqliteRecordStore>> testers(count);
    std::vector<std::unique_ptr<RecordSender>> senders(count);
    std::atomic<int> failures{0};
    std::mutex stop_mutex;
    std::condition_variable stop_signal;
    bool stopping = false;
    Schedule schedule;
    Steady::time_point all_ready;
    // count + 1 participants: every station thread plus this one. The completion runs once, when
    // the last participant arrives, and sets schedule before anyone is released, so station
    // threads read it afterwards without a lock. agree_start may block; in a worker it waits for
    // the parent's start.
    std::barrier ready(static_cast<std::ptrdiff_t>(count + 1), [&]() noexcept {
        all_ready = Steady::now();
        schedule = schedule_from(options, agree_start());
    });
    const auto pace =
        std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(options.pace_s));
    // hold_connections chooses the retry policy, and --batch overrides its batch size.
    RetryPolicy policy = RetryPolicy::for_line(options.hold_connections);
    policy.batch = options.batch;

    const auto setting_up = Steady::now();
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t s = 0; s < count; ++s) {
        // A random phase within one pace spreads the stations' commits. With a pace of 2 s,
        // offsets fall between 0 and 2 s.
        const auto offset = std::chrono::duration_cast<Steady::duration>(
            pace * std::uniform_real_distribution<double>(0, 1)(random));
        // Captures run_group locals by reference. This is sound only because every thread is
        // joined before they go out of scope.
        threads.emplace_back([&, s, offset] {
            char number[16];
            // The number comes from the global range first + s, so names and files are unique
            // across worker processes. Station 7 gets 0007 and 0007.sqlite.
            std::snprintf(number, sizeof number, "%04zu", first + s);
            const std::string name = prefix + number;
            const auto file = scratch / (std::string(number) + ".sqlite");
            SqliteOptions local;
            local.queue_for_server = true;
            // The tester and the line store open the same file: the tester commits records there,
            // and the line store sends them on.
            auto tester = SqliteRecordStore::open(file, local);
            StationStats& mine = stats[s];
            auto line = LineRecordStore::open(
                file,
                [&shared, &mine]() -> RecordResult<std::unique_ptr<RecordStore>> {
                    if (shared.outage.load())
                        return RecordError{
                            Code::ServerUnreachable, shared.url, 0, {}, "simulated outage"};
                    auto connected = PostgresRecordStore::connect_url(shared.url);
                    if (!connected)
                        return connected.failure();
                    return std::unique_ptr<RecordStore>(
                        new MeasuredServer(std::move(connected.value()), shared, mine));
                },
                policy);
            const bool opened = tester && line;
            // With held connections, the login happens during setup, so ready_s includes login
            // time.
            if (opened && policy.hold_connection)
                (void)line.value()->connect_now();  // a failure: retried with the first record
            if (opened) {
                testers[s] = std::move(tester.value());
                senders[s] = std::make_unique<RecordSender>(std::move(line.value()),
                                                            std::chrono::seconds(1));
            } else {
                // A failed station still arrives at the barrier, which the other participants need
                // in order to continue. It then returns without making records.
                ++failures;
            }
            ready.arrive_and_wait();
            if (!opened)
                return;
            Record record = template_record();
            record.station = name;
            // Slots fall at start+offset, then every pace, until end. For example, pace 1 s,
            // offset 0.3 s and a 3 s run give slots at 0.3, 1.3 and 2.3 s.
            for (auto next = schedule.start + offset; next < schedule.end; next += pace) {
                {
                    std::unique_lock lock(stop_mutex);
                    // wait_until both sleeps until the slot and checks for the stop. It returns
                    // true only when stopping was set, and the thread then quits mid-schedule.
                    if (stop_signal.wait_until(lock, next, [&] { return stopping; }))
                        return;
                }
                record.id = new_record_id();
                record.time = now_stamp();
                // The serial counts only kept records, so after a failed commit the next record
                // reuses the serial with a new id.
                record.serial = std::to_string(mine.made);
                // Verdict time covers only the local commit, and it is recorded for failed commits
                // too.
                const auto before = Steady::now();
                const bool kept = static_cast<bool>(testers[s]->commit(record));
                const auto after = Steady::now();
                mine.verdict_ms.push_back(
                    std::chrono::duration<double, std::milli>(after - before).count());
                if (kept) {
                    ++mine.made;
                    senders[s]->notify();
                }
            }
        });
    }
    // This thread is the extra barrier participant. Once this returns, schedule holds the agreed
    // times.
    ready.arrive_and_wait();
    outcome.ready_s = std::chrono::duration<double>(all_ready - setting_up).count();

    // The run: whole seconds for the caller, the outage on time.
    int second = 0;
    // Ticks every 50 ms from schedule.start, so the outage switch and each second fire up to 50 ms
    // late without drift building up.
    for (auto tick = schedule.start; tick < schedule.end;) {
        tick += std::chrono::milliseconds(50);
        std::this_thread::sleep_until(tick);
        // With outage_for 0, from equals to, so the outage never switches on.
        if (schedule.outage_from && !shared.outage.load() && tick >= *schedule.outage_from &&
            tick < *schedule.outage_to) {
            shared.outage = true;
            err << "line simulate: outage from " << *options.outage_at_s << " s\n";
        }
        if (schedule.outage_to && shared.outage.load() && tick >= *schedule.outage_to) {
            shared.outage_end_utc_ms = utc_now_ms();
            shared.outage = false;
            err << "line simulate: outage over\n";
        }
        // Calls every_second with 1, 2, ... as each whole second passes. It is null in workers,
        // where the parent drives the seconds.
        if (tick - schedule.start >= std::chrono::seconds(second + 1)) {
            ++second;
            if (every_second)
                every_second(second);
        }
    }
    {
        // stopping is set under the mutex, so a station between its predicate check and its wait
        // cannot miss the notify.
        const std::lock_guard lock(stop_mutex);
        stopping = true;
    }
    stop_signal.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    if (shared.outage.load()) {  // an outage past the end of the run ends here
        shared.outage_end_utc_ms = utc_now_ms();
        shared.outage = false;
    }

    // Waits for the queues.
    const auto drain_end =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(
                            std::chrono::duration<double>(options.drain_limit_s));
    long long waiting = 0;
    do {
        waiting = 0;
        for (std::size_t s = 0; s < count; ++s) {
            if (testers[s]) {
                const auto queued = testers[s]->queued_count();
                waiting += queued ? *queued : 1;
            }
        }
        if (waiting > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (waiting > 0 && Steady::now() < drain_end);
    if (waiting > 0)
        err << "line simulate: " << waiting << " records still queued after the drain limit\n";
    // The senders do the forwarding, so they are destroyed only after the drain. The testers stay
    // open so their set-aside records can be counted.
    senders.clear();

    outcome.failures = failures.load();
    for (std::size_t s = 0; s < count; ++s) {
        outcome.made += stats[s].made;
        outcome.verdict_ms.insert(outcome.verdict_ms.end(), stats[s].verdict_ms.begin(),
                                  stats[s].verdict_ms.end());
        outcome.delivery_ms.insert(outcome.delivery_ms.end(), stats[s].delivery_ms.begin(),
                                   stats[s].delivery_ms.end());
        if (testers[s]) {
            // Counts the records that each station's file holds set aside after the drain.
            if (auto kept = testers[s]->set_aside_records())
                outcome.set_aside += static_cast<long long>(kept->size());
        }
    }
    testers.clear();
    // The outage figures are read after every sender is gone, so no further deliveries can change
    // them.
    outcome.outage_end_utc_ms = shared.outage_end_utc_ms.load();
    outcome.last_outage_delivery_utc_ms = shared.last_outage_delivery_utc_ms.load();
    outcome.log = err.str();
    return outcome;
}

#if !defined(_WIN32)
// Worker processes: each runs a group of stations and hands its outcome back
// over a pipe. A line's stations are computers of their own; threads of one
// process share its locks (the crypto library takes one for every round of a
// login's key derivation), so that many logins at once cost several times
// what each costs alone. Processes share none of that.

// Moves all `size` bytes with `call` (read or write), through interruptions.
template <class Byte, class Call>
bool move_all(Byte* bytes, std::size_t size, Call call) {
    // Loops over short transfers and retries when a call is interrupted. An end of pipe (0) or any
    // other error returns false.
    while (size > 0) {
        const ssize_t moved = call(bytes, size);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        bytes += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    return move_all(static_cast<const char*>(data), size,
                    [fd](const char* bytes, std::size_t n) { return ::write(fd, bytes, n); });
}

bool read_all(int fd, void* data, std::size_t size) {
    return move_all(static_cast<char*>(data), size,
                    [fd](char* bytes, std::size_t n) { return ::read(fd, bytes, n); });
}

// Sends the raw bytes of a plain value. Both ends come from the same program through fork, so the
// layouts match.
template <class T>
bool write_value(int fd, const T& value) {
    return write_all(fd, &value, sizeof value);
}
template <class T>
bool read_value(int fd, T& value) {
    return read_all(fd, &value, sizeof value);
}

bool write_outcome(int fd, const GroupOutcome& outcome) {
    // Fixed order: the scalars first, then each vector or string as its size followed by its
    // bytes. read_outcome reads in exactly this order.
    return write_value(fd, outcome.made) && write_value(fd, outcome.set_aside) &&
           write_value(fd, outcome.failures) && write_value(fd, outcome.outage_end_utc_ms) &&
           write_value(fd, outcome.last_outage_delivery_utc_ms) &&
           write_value(fd, outcome.ready_s) && write_value(fd, outcome.verdict_ms.size()) &&
           write_all(fd, outcome.verdict_ms.data(), outcome.verdict_ms.size() * sizeof(double)) &&
           write_value(fd, outcome.delivery_ms.size()) &&
           write_all(fd, outcome.delivery_ms.data(), outcome.delivery_ms.size() * sizeof(double)) &&
           write_value(fd, outcome.log.size()) &&
           write_all(fd, outcome.log.data(), outcome.log.size());
}

std::optional<GroupOutcome> read_outcome(int fd) {
    GroupOutcome outcome;
    std::size_t size = 0;
    if (!read_value(fd, outcome.made) || !read_value(fd, outcome.set_aside) ||
        !read_value(fd, outcome.failures) || !read_value(fd, outcome.outage_end_utc_ms) ||
        !read_value(fd, outcome.last_outage_delivery_utc_ms) || !read_value(fd, outcome.ready_s))
        return std::nullopt;
    // Sizes are capped at 2^28 doubles and 2^24 log bytes before resize, so a bad size from the
    // pipe fails instead of allocating without bound.
    if (!read_value(fd, size) || size > (1u << 28))
        return std::nullopt;
    outcome.verdict_ms.resize(size);
    if (!read_all(fd, outcome.verdict_ms.data(), size * sizeof(double)))
        return std::nullopt;
    if (!read_value(fd, size) || size > (1u << 28))
        return std::nullopt;
    outcome.delivery_ms.resize(size);
    if (!read_all(fd, outcome.delivery_ms.data(), size * sizeof(double)))
        return std::nullopt;
    if (!read_value(fd, size) || size > (1u << 24))
        return std::nullopt;
    outcome.log.resize(size);
    if (!read_all(fd, outcome.log.data(), size))
        return std::nullopt;
    return outcome;
}

struct Worker {
    // -1 for pid and for the descriptors means not yet set.
    pid_t pid = -1;
    int to_worker = -1;    // the parent writes the start
    int from_worker = -1;  // the worker writes "ready", then its outcome
};

// Starts the workers, agrees the start with all of them, drives the seconds
// of the run, and collects their outcomes (none when a worker failed).
std::optional<std::vector<GroupOutcome>> run_workers(
    const LineSimulateOptions& options, std::size_t n, const std::string& prefix,
    const std::filesystem::path& scratch, const std::function<Steady::time_point()>& agree_start,
    std::ostream& err) {
    // Never more processes than stations. Stations are split as n·w/P up to n·(w+1)/P; for
    // example, 10 stations over 3 processes gives 3, 3 and 4 stations, starting at 0, 3 and 6.
    const auto processes = static_cast<std::size_t>(std::min<long long>(options.processes, n));
    std::vector<Worker> workers;
    bool started = true;
    for (std::size_t w = 0; w < processes; ++w) {
        int down[2];
        int up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) {
            started = false;
            break;
        }
        const std::size_t first = n * w / processes;
        const std::size_t count = n * (w + 1) / processes - first;
        const pid_t pid = ::fork();
        // In the child, the parent's ends of its own pipes are closed, and so are the ends
        // inherited for earlier workers, so each pipe end has a single owner and end of file
        // reaches the right side.
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            for (const Worker& other : workers) {
                ::close(other.to_worker);
                ::close(other.from_worker);
            }
            // The worker's agree_start runs in its barrier completion. It sends 'R' once its
            // stations are ready, then blocks for the parent's steady-clock count and uses it as
            // its start. A pipe failure exits with 3.
            const auto agreed = [&] {
                const char ready = 'R';
                std::int64_t ticks = 0;
                if (!write_value(up[1], ready) || !read_value(down[0], ticks))
                    ::_exit(3);
                return Steady::time_point(Steady::duration(ticks));
            };
            const GroupOutcome outcome =
                run_group(options, first, count, prefix, scratch, agreed, nullptr);
            ::_exit(write_outcome(up[1], outcome) ? 0 : 4);
        }
        ::close(down[0]);
        ::close(up[1]);
        // On a fork failure the parent closes both of its ends and stops starting workers. The
        // ones already started are still handled below.
        if (pid < 0) {
            ::close(down[1]);
            ::close(up[0]);
            started = false;
            break;
        }
        workers.push_back({pid, down[1], up[0]});
    }
    bool ready = started;
    // Waits for each worker's 'R'. After the first failure, the && skips the remaining reads.
    for (const Worker& worker : workers) {
        char mark = 0;
        ready = ready && read_value(worker.from_worker, mark) && mark == 'R';
    }
    // Called even when not every worker is ready, which still takes the server's CPU baseline. The
    // workers are then sent nothing, and their ticks stay 0.
    const Steady::time_point start = agree_start();
    const std::int64_t ticks = ready ? start.time_since_epoch().count() : 0;
    std::optional<std::vector<GroupOutcome>> outcomes;
    if (ready) {
        outcomes.emplace();
        for (const Worker& worker : workers)
            ready = ready && write_value(worker.to_worker, ticks);
    }
    for (const Worker& worker : workers)
        ::close(worker.to_worker);  // a worker not yet started reads the end and stops
    // The parent drives every_second on whole seconds after the agreed start, up to the end.
    if (ready && options.every_second) {
        const Schedule schedule = schedule_from(options, start);
        int second = 0;
        for (auto tick = start + std::chrono::seconds(1); tick <= schedule.end;
             tick += std::chrono::seconds(1)) {
            std::this_thread::sleep_until(tick);
            options.every_second(++second);
        }
    }
    for (const Worker& worker : workers) {
        auto outcome = ready ? read_outcome(worker.from_worker) : std::nullopt;
        ::close(worker.from_worker);
        int status = 0;
        // waitpid is retried through interruptions, so every worker is reaped. A worker counts as
        // failed when its outcome cannot be read or it did not exit with 0.
        while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!outcome || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ready = false;
            continue;
        }
        if (outcomes)
            outcomes->push_back(std::move(*outcome));
    }
    if (!ready) {
        err << "line simulate: a worker process failed\n";
        return std::nullopt;
    }
    return outcomes;
}
#endif

}  // namespace

std::optional<LineSimulateResult> simulate_line(const LineSimulateOptions& options,
                                                std::ostream& err) {
    raise_file_limit();
    std::random_device seed;
    std::mt19937 random(seed());
    char run_id[16];
    // The random run id gives both the station-name prefix and the scratch folder. Runs against
    // the same server are then counted by their own prefix and use separate files.
    std::snprintf(run_id, sizeof run_id, "%08x", static_cast<unsigned>(random()));
    const std::string prefix = std::string("sim-") + run_id + "-";

    std::error_code ignored;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("lumivex-simulate-" + std::string(run_id));
    std::filesystem::create_directories(scratch);

    // Server CPU, when the server's processes are on this machine.
    std::optional<ServerProcesses> server;
    long long ticks_before = 0;
    // This probe connection is only for learning the server's process id. If it fails, the run
    // continues without a CPU figure.
    if (auto probe = PostgresRecordStore::connect_url(options.db)) {
        if (auto pid = probe.value()->server_process_id())
            server = ServerProcesses::find(*pid);
    } else {
        err << "line simulate: " << describe(probe.failure(), Language::English) << "\n";
    }

    // At least one station.
    const auto n = static_cast<std::size_t>(std::max(options.stations, 1));
    Steady::time_point start;
    const auto agree_start = [&] {
        // The start is set 100 ms ahead so every station and worker has it before the first slot.
        // The CPU baseline is taken at the same moment.
        start = Steady::now() + std::chrono::milliseconds(100);
        if (server)
            ticks_before = server->ticks();
        return start;
    };
    std::vector<GroupOutcome> groups;
#if !defined(_WIN32)
    // A worker failure ends the whole run. groups stays empty only with a single process or
    // without fork.
    if (options.processes > 1) {
        auto outcomes = run_workers(options, n, prefix, scratch, agree_start, err);
        if (!outcomes) {
            std::filesystem::remove_all(scratch, ignored);
            return std::nullopt;
        }
        groups = std::move(*outcomes);
    }
#endif
    if (groups.empty())
        groups.push_back(
            run_group(options, 0, n, prefix, scratch, agree_start, options.every_second));
    std::filesystem::remove_all(scratch, ignored);

    LineSimulateResult result;
    result.stations = static_cast<int>(n);
    std::vector<double> verdicts;
    std::vector<double> deliveries;
    double ready_s = 0;
    std::int64_t outage_end = 0;
    std::int64_t last_delivery = 0;
    for (const GroupOutcome& group : groups) {
        result.records += group.made;
        result.set_aside += group.set_aside;
        result.station_failures += group.failures;
        verdicts.insert(verdicts.end(), group.verdict_ms.begin(), group.verdict_ms.end());
        deliveries.insert(deliveries.end(), group.delivery_ms.begin(), group.delivery_ms.end());
        ready_s = std::max(ready_s, group.ready_s);
        // Takes the earliest outage end across groups, since each group ends its own outage, and
        // the latest outage-era delivery.
        if (group.outage_end_utc_ms != 0)
            outage_end = outage_end == 0 ? group.outage_end_utc_ms
                                         : std::min(outage_end, group.outage_end_utc_ms);
        last_delivery = std::max(last_delivery, group.last_outage_delivery_utc_ms);
    }
    // The groups' own words, once each (every group reports the same outage).
    std::vector<std::string> said;
    // Workers run the same schedule and report the same outage lines, so each distinct line is
    // printed once.
    for (const GroupOutcome& group : groups) {
        std::istringstream lines(group.log);
        for (std::string line; std::getline(lines, line);) {
            if (std::find(said.begin(), said.end(), line) == said.end()) {
                said.push_back(line);
                err << line << "\n";
            }
        }
    }
    err << "line simulate: " << n << " stations ready in " << fixed(ready_s, 1)
        << " s (their logins when they keep their connection)";
    if (groups.size() > 1)
        err << ", in " << groups.size() << " processes";
    err << ", ran " << options.seconds << " s\n";
    // Wall time runs from the agreed start through the drain. For example, 1500 ticks at 100 per
    // second over 30 s gives 50% server CPU.
    const double wall_s = std::chrono::duration<double>(Steady::now() - start).count();
    if (server) {
        result.server_cpu_percent = static_cast<double>(server->ticks() - ticks_before) /
                                    clock_ticks_per_second() / wall_s * 100;
    }
    result.delivery_ms = percentiles(std::move(deliveries));
    result.verdict_ms = percentiles(std::move(verdicts));
    if (outage_end != 0)
        result.drained_after_outage_ms =
            static_cast<double>(std::max<std::int64_t>(last_delivery - outage_end, 0));

    auto counter = PostgresRecordStore::connect_url(options.db);
    if (!counter) {
        err << "line simulate: " << describe(counter.failure(), Language::English) << "\n";
        return std::nullopt;
    }
    // Counts the server's rows and distinct ids for this run's prefix. For example, 1000 records
    // made, 1003 rows and 998 ids give 5 duplicates and 2 lost.
    const auto counts = counter.value()->count_stations(prefix);
    if (!counts) {
        err << "line simulate: " << describe(counts.failure(), Language::English) << "\n";
        return std::nullopt;
    }
    result.on_server = counts->rows;
    result.duplicates = counts->rows - counts->ids;
    result.lost = std::max<long long>(result.records - counts->ids, 0);
    // The rate divides by the nominal run length, not by wall time.
    err << "line simulate: " << fixed(static_cast<double>(result.records) / options.seconds, 1)
        << " records/s";
    if (result.drained_after_outage_ms)
        err << ", queues drained " << fixed(*result.drained_after_outage_ms / 1000, 1)
            << " s after the outage";
    if (result.set_aside > 0)
        err << ", " << result.set_aside << " refused by the server and set aside";
    if (result.station_failures > 0)
        err << ", " << result.station_failures << " stations could not open their files";
    err << "\n";
    return result;
}

// Builds the JSON by hand. server_cpu_percent is null when the server was not measured. The drain
// time and the set-aside count go only to err.
std::string simulate_json(const LineSimulateResult& result) {
    const auto spread = [](const Percentiles& p, int decimals) {
        return "{\"p50\": " + fixed(p.p50, decimals) + ", \"p99\": " + fixed(p.p99, decimals) +
               ", \"max\": " + fixed(p.max, decimals) + "}";
    };
    std::string json = "{\"stations\": " + std::to_string(result.stations);
    json += ", \"records\": " + std::to_string(result.records);
    json += ", \"on_server\": " + std::to_string(result.on_server);
    json += ", \"duplicates\": " + std::to_string(result.duplicates);
    json += ", \"lost\": " + std::to_string(result.lost);
    json += ", \"delivery_ms\": " + spread(result.delivery_ms, 1);
    json += ", \"verdict_ms\": " + spread(result.verdict_ms, 3);
    json += ", \"server_cpu_percent\": " +
            (result.server_cpu_percent ? fixed(*result.server_cpu_percent, 1) : "null");
    return json + "}";
}

int run_line_simulate(const LineSimulateOptions& options, std::ostream& out, std::ostream& err) {
    // Only these two URL schemes are accepted. Exit status is 2 for a wrong URL and 1 for a failed
    // run or any loss or duplicate.
    if (!options.db.starts_with("postgresql://") && !options.db.starts_with("postgres://")) {
        err << "lumivex-cli: line simulate takes a PostgreSQL URL (postgresql://...)\n";
        return 2;
    }
    const auto result = simulate_line(options, err);
    if (!result)
        return 1;
    out << simulate_json(*result) << "\n";
    return result->lost == 0 && result->duplicates == 0 ? 0 : 1;
}

namespace {

struct LineArguments {
    LineSimulateOptions simulate_options;
    // -1 marks the option as absent, since its range check allows no negative value. The hook at
    // the end copies it into the optional only when it was given.
    double outage_at = -1;
};

void set_up(CLI::App& line, CommandRun& chosen) {
    auto arguments = std::make_shared<LineArguments>();
    LineSimulateOptions& simulate_options = arguments->simulate_options;
    line.require_subcommand(1);
    CLI::App* simulate = line.add_subcommand(
        "simulate",
        "Run simulated stations (threads, each with its own records file in a scratch folder) "
        "against a records server and print one line of JSON: records made and on the server, "
        "duplicates, lost, delivery and verdict times, server CPU.");
    // Each station needs a file and possibly a connection, which is why raise_file_limit matters
    // near the upper bound.
    simulate->add_option("--stations", simulate_options.stations, "stations (N)")
        ->required()
        ->check(CLI::Range(1, 20000))
        ->option_text("N");
    simulate->add_option("--pace", simulate_options.pace_s, "seconds between a station's records")
        ->required()
        ->check(CLI::Range(0.001, 3600.0))
        ->option_text("SECONDS");
    simulate->add_option("--seconds", simulate_options.seconds, "length of the run")
        ->required()
        ->check(CLI::Range(0.1, 86400.0))
        ->option_text("T");
    simulate->add_option("--db", simulate_options.db, "postgresql://user@host:port/database")
        ->required()
        ->option_text("URL");
    simulate
        ->add_option("--outage-at", arguments->outage_at,
                     "the stations lose the server at this second of the run")
        ->check(CLI::Range(0.0, 86400.0))
        ->option_text("S");
    simulate->add_option("--outage-for", simulate_options.outage_for_s, "for this many seconds")
        ->check(CLI::Range(0.0, 86400.0))
        ->option_text("S");
    simulate->add_flag("--hold-connections", simulate_options.hold_connections,
                       "stations keep their connection between sends (a line through PgBouncer)");
    simulate->add_option("--batch", simulate_options.batch, "records in one server transaction")
        ->check(CLI::Range(1, 100000))
        ->option_text("N");
#if !defined(_WIN32)
    // Offered only where fork and pipes exist. Elsewhere processes keeps its default, and every
    // station runs in this process.
    simulate
        ->add_option("--processes", simulate_options.processes,
                     "run the stations in this many processes (a line's stations are computers "
                     "of their own; threads of one process share its locks)")
        ->check(CLI::Range(1, 256))
        ->option_text("P");
#endif
    run_when_parsed(
        *simulate, chosen, arguments,
        [](const LineArguments& parsed, const CommandStreams& s) {
            return run_line_simulate(parsed.simulate_options, s.out, s.err);
        },
        [](LineArguments& parsed) {
            // Runs after parsing, turning the sentinel into the optional outage_at_s.
            if (parsed.outage_at >= 0)
                parsed.simulate_options.outage_at_s = parsed.outage_at;
        });
}

// Registers the line command during static initialisation, as the language command does.
[[maybe_unused]] const bool registered =
    register_command({"line", 80, "The production line's records server.", set_up});

}  // namespace

}  // namespace lumivex
