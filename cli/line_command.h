// lumivex-cli line simulate: sizes a line's records server. N simulated
// stations (threads of this process, or of P worker processes; each with its
// own records file in a scratch folder and its own sender, the code the line
// window runs) make a record every PACE seconds for T seconds; then the queues are left to drain
// and the server is counted. The result is one line of JSON:
//   {"stations": N, "records": made, "on_server": rows, "duplicates": d,
//    "lost": l, "delivery_ms": {"p50": .., "p99": .., "max": ..},
//    "verdict_ms": {"p50": .., "p99": .., "max": ..}, "server_cpu_percent": ..}
// delivery: from a record's time to the server's commit; verdict: what the
// tester waits for, the local commit; server CPU: the server's processes, in
// % of one core, when they run on this machine (else null).
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace lumivex {

struct LineSimulateOptions {
    int stations = 10;
    double pace_s = 2;
    double seconds = 10;
    std::string db;  // postgresql://...
    // The stations lose the server (connections cut, connects refused) from
    // this second of the run for this long.
    std::optional<double> outage_at_s;
    double outage_for_s = 0;
    bool hold_connections = false;  // stations keep their connection (a pooler)
    int batch = 500;
    // Worker processes the stations are shared among (where processes can
    // be forked; 1: threads of this process).
    int processes = 1;
    double drain_limit_s = 60;  // longest wait for the queues after the run
    // Called once a second of the run with the second's number (tests stop
    // and start a real server with it).
    std::function<void(int)> every_second;
};

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

struct LineSimulateResult {
    int stations = 0;
    long long records = 0;  // committed by the stations
    long long on_server = 0;
    long long duplicates = 0;
    long long lost = 0;
    long long set_aside = 0;
    Percentiles delivery_ms;
    Percentiles verdict_ms;
    std::optional<double> server_cpu_percent;
    // From the end of the outage until every record made before it was on
    // the server.
    std::optional<double> drained_after_outage_ms;
    int station_failures = 0;  // stations whose file could not be opened
};

// Runs the simulation; progress and problems go to `err`. Fails (no result)
// when the server cannot be counted at the end.
std::optional<LineSimulateResult> simulate_line(const LineSimulateOptions& options,
                                                std::ostream& err);
std::string simulate_json(const LineSimulateResult& result);

int run_line_simulate(const LineSimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumivex
