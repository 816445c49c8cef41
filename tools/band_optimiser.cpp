/*
 * Searches for a better design by running NLopt in forked worker processes and judging their finds
 * again in the parent. OptimiseBand scores the given design, tightens the requirements slightly
 * and lets RunWorkers fork one worker per start; RunStart then alternates a global and a local
 * search, both of which score their points through Evaluate. Trials are written into State.Design
 * before they are scored, so whoever calls the scoring must first put the intended design there.
 * Workers send running totals and their best variables as Message records, which Drain reassembles
 * in the parent. ScoreTrials uses the same process handling without a search.
 */
#include "tools/band_optimiser.h"

#include <nlopt.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/design_file.h"
#include "core/design_limits.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/escape_codes.h"

// The engine works on the one program-wide record, so the starts run in
// worker processes, each with its own copy of the record; they send their
// progress and their best designs back over a pipe, and the results are
// gathered in the order of the starts, whatever order the workers end in.

namespace {

constexpr int MaxVariables = 2 * MaxElements;
// The penalty of the global search per unit of weighted violation, and the
// merit of a refused design (both for minimisation).
constexpr double PenaltyFactor = 100;
// With PenaltyFactor at 100, a valid design would need a weighted violation near 10000 to look as
// bad as a refused one.
constexpr double RefusedMerit = 1e6;
// Positive, because NLopt counts an inequality constraint as met at zero or below.
constexpr double RefusedConstraint = 1e3;
// How far inside each requirement the workers aim, in weighted units.
constexpr double SearchMargin = 1e-4;
// The share of a cycle's budget the global search takes, and the cycles a
// start's budget is meant for (one long global search finds more than
// several short ones).
constexpr double GlobalShare = 0.6;
constexpr long CyclesPerStart = 1;
// How often a worker reports its progress, milliseconds.
constexpr long long ReportInterval = 100;
// How often the status line is rewritten, milliseconds.
constexpr long long StatusInterval = 250;

// The handler does nothing but set this flag, and the loops poll it. After a fork each process has
// its own copy, which is why RunWorkers passes the signal on.
volatile sig_atomic_t InterruptRequested = 0;

void OnInterrupt(int) {
    InterruptRequested = 1;
}

// The monotonic clock does not jump when the time of day is set, and it is shared by all
// processes, so a deadline computed before the fork still holds in a worker.
long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

enum MessageKind : int32_t { ProgressMessage = 1, ResultMessage = 2 };

// One message of a worker; small enough to be written to a pipe at once.
struct Message {
    int32_t Kind = 0;
    int32_t Valid = 0;
    // A running total since the worker began, not an increment, so a later message replaces an
    // earlier one and the two must not be added.
    int64_t Evaluations = 0;
    double Objective = 0;
    double Violation = 0;
    // How many entries of X are in use; OptimiseBand ignores the design when this differs from its
    // own number of variables.
    int32_t Count = 0;
    int32_t TimedOut = 0;
    double X[MaxVariables] = {};
};
static_assert(sizeof(Message) <= PIPE_BUF, "a message must be written in one piece");

// Goes on after a partial write and retries when a signal interrupts it, which can happen because
// OnInterrupt is installed without SA_RESTART. False means that some of the data was not written.
bool WriteWhole(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One worker's search of one start.
struct Worker {
    // Borrowed, and must outlive the worker. OptimiseBand points it at the copy with the tightened
    // limits, so violations here are measured against those.
    const BandSearch* Search = nullptr;
    std::vector<double> Low, High;
    int N = 0;
    int Fd = -1;
    long long Deadline = 0;  // 0: none
    long Budget = 0;         // evaluations of this start
    long Evaluations = 0;
    // Once set it stays set: it ends the running NLopt call, the current cycle and the loop in
    // RunStart.
    bool Stop = false;
    bool TimedOut = false;
    // Set only while an NLopt search is running, so that Evaluate can stop that search from inside
    // a callback.
    nlopt_opt Current = nullptr;
    long long LastReport = 0;
    // The best design of the start, in the variables' own units.
    BandScore Best;
    double BestX[MaxVariables] = {};
    // The same design as BestX as a point of the unit box, kept so that a later search can begin
    // from it.
    double BestU[MaxVariables] = {};
    // The last evaluated point (the local search asks for the objective and
    // the constraints of one point separately).
    bool HaveLast = false;
    // Kept exactly as NLopt passed it, before clamping, since Evaluate compares the bytes of the
    // next request with it.
    double LastU[MaxVariables] = {};
    BandScore Last;
    BandFigures Figures;
};

// Sends the best design so far with the running totals. Until a valid design has been found, Valid
// is 0 and the receiver must not use X.
void Report(Worker& w, int32_t kind) {
    Message m;
    m.Kind = kind;
    m.Valid = w.Best.Valid ? 1 : 0;
    m.Evaluations = w.Evaluations;
    m.Objective = w.Best.Objective;
    m.Violation = w.Best.Violation;
    m.Count = w.N;
    m.TimedOut = w.TimedOut ? 1 : 0;
    for (int i = 0; i < w.N; ++i) m.X[i] = w.BestX[i];
    WriteWhole(w.Fd, &m, sizeof m);
}

// Both searches get their scores here, and this is where the budget, the deadline and an interrupt
// take effect. A repeat of the last point is answered from the cache and is not counted. The
// returned reference is to w.Last, so the next fresh evaluation overwrites it.
const BandScore& Evaluate(Worker& w, const double* u) {
    if (w.HaveLast && std::memcmp(u, w.LastU, sizeof(double) * w.N) == 0) return w.Last;
    double x[MaxVariables];
    for (int i = 0; i < w.N; ++i) {
        // Maps the unit box to real values: with bounds 4.25 and 5.75, u = 0.5 gives 5.0. Clamping
        // keeps a point slightly outside the box within the bounds.
        const double ui = std::clamp(u[i], 0.0, 1.0);
        x[i] = w.Low[i] + ui * (w.High[i] - w.Low[i]);
    }
    PutBandVariables(w.Search->Variables, x);
    w.Last = ScoreDesign(w.Search->Goals, w.Figures);
    std::memcpy(w.LastU, u, sizeof(double) * w.N);
    w.HaveLast = true;
    ++w.Evaluations;
    // The best is chosen by BetterScore and not by the merit NLopt sees, so the global and the
    // local search share one record although they minimise different functions.
    if (BetterScore(w.Last, w.Best)) {
        w.Best = w.Last;
        // What the design holds: the stored reals.
        for (int i = 0; i < w.N; ++i) {
            const BandVariable& v = w.Search->Variables[i];
            w.BestX[i] = v.Letter == 'L' ? State.Design.ElementLength[v.Element]
                                         : State.Design.ElementSpacing[v.Element];
            w.BestU[i] = std::clamp(u[i], 0.0, 1.0);
        }
    }
    // The clock is read once in 64 evaluations to keep its cost down, so a deadline or a report
    // can be up to 63 evaluations late. The interrupt and the budget below are checked on each
    // fresh evaluation.
    if ((w.Evaluations & 63) == 0) {
        const long long now = NowMs();
        if (w.Deadline > 0 && now >= w.Deadline) {
            w.Stop = true;
            w.TimedOut = true;
        }
        if (now - w.LastReport >= ReportInterval) {
            w.LastReport = now;
            Report(w, ProgressMessage);
        }
    }
    if (InterruptRequested) w.Stop = true;
    if (w.Evaluations >= w.Budget) w.Stop = true;
    // This only asks NLopt to stop; the value of the current point is still returned, and
    // nlopt_optimize ends after the callback.
    if (w.Stop && w.Current) nlopt_force_stop(w.Current);
    return w.Last;
}

// CRS2 handles bounds but no other constraints, so the requirements enter as a penalty. An
// objective of 12 with a violation of 0.05 gives -12 + 5 = -7, worse than a design that reaches 8
// and meets everything.
double PenaltyMerit(unsigned, const double* u, double*, void* data) {
    Worker& w = *static_cast<Worker*>(data);
    const BandScore& s = Evaluate(w, u);
    if (!s.Valid) return RefusedMerit;
    return -s.Objective + PenaltyFactor * s.Violation;
}

// Carries no penalty, because COBYLA learns of the violations through LocalConstraints.
double LocalObjective(unsigned, const double* u, double*, void* data) {
    Worker& w = *static_cast<Worker*>(data);
    const BandScore& s = Evaluate(w, u);
    return s.Valid ? -s.Objective : RefusedMerit;
}

// Fills one value per requirement, in the order of Goals.Requires; m was taken from the size of
// that list. The weights bring figures of different units to a common scale. When the point is the
// one LocalObjective has just asked for, the cached score is used and no trial is spent.
void LocalConstraints(unsigned m, double* result, unsigned, const double* u, double*, void* data) {
    Worker& w = *static_cast<Worker*>(data);
    const BandScore& s = Evaluate(w, u);
    for (unsigned j = 0; j < m; ++j) {
        const BandFigure figure = w.Search->Goals.Requires[j].Figure;
        result[j] = s.Valid ? s.Excess[j] * ExcessWeight(figure) : RefusedConstraint;
    }
}

// The start's design as values in the unit box.
void StartPoint(const Worker& w, int start, uint64_t seed, double* u) {
    // Start 0 begins at the design already in State, which RunStart reads before any trial has
    // overwritten it. The other starts begin at random points.
    if (start == 0) {
        for (int i = 0; i < w.N; ++i) {
            const BandVariable& v = w.Search->Variables[i];
            const double x = v.Letter == 'L' ? State.Design.ElementLength[v.Element]
                                             : State.Design.ElementSpacing[v.Element];
            const double span = w.High[i] - w.Low[i];
            // When the bounds coincide, each u maps to the same value, so 0.5 merely avoids a
            // division by zero.
            u[i] = span > 0 ? std::clamp((x - w.Low[i]) / span, 0.0, 1.0) : 0.5;
        }
        return;
    }
    // Multiplying before adding keeps seeds and starts apart: a plain sum would give seed 1 with
    // start 2 the same stream as seed 2 with start 1. Unsigned overflow simply wraps.
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(start));
    for (int i = 0; i < w.N; ++i) {
        // The top 53 bits divided by 2^53 give an exact double in [0, 1). Doing this by hand keeps
        // the draws equal on different standard libraries, which std::uniform_real_distribution
        // does not promise.
        u[i] = static_cast<double>(random() >> 11) * (1.0 / 9007199254740992.0);
    }
}

// One cycle: the global search from u over the whole box with budget
// evaluations, then the local search from the best point of the start.
void RunCycle(Worker& w, double* u, long budget) {
    const BandSearch& search = *w.Search;
    std::vector<double> zero(w.N, 0.0), one(w.N, 1.0);
    double merit = 0;
    const long cycleEnd = std::min(w.Budget, w.Evaluations + budget);

    // Global: a controlled random search over the whole box.
    const long globalBudget = std::max<long>(1, static_cast<long>(budget * GlobalShare));
    nlopt_opt global = nlopt_create(NLOPT_GN_CRS2_LM, static_cast<unsigned>(w.N));
    nlopt_set_lower_bounds(global, zero.data());
    nlopt_set_upper_bounds(global, one.data());
    nlopt_set_min_objective(global, PenaltyMerit, &w);
    // With 1000000 trials over 8 workers, a start has 125000: the global search takes 75000 and
    // leaves about 50000 to the local one.
    nlopt_set_maxeval(global, static_cast<int>(globalBudget));
    // Must be set before the search and cleared before the handle is destroyed; otherwise Evaluate
    // could not stop the search, or would use a freed handle.
    w.Current = global;
    if (!w.Stop) nlopt_optimize(global, u, &merit);
    w.Current = nullptr;
    nlopt_destroy(global);

    // Local: COBYLA from the best point so far, the requirements as
    // constraints; it runs until it converges or the cycle's budget is spent.
    if (w.Stop || w.Evaluations >= cycleEnd) return;
    // The point to continue from is BestU and not the u that CRS2 returned, since that one was
    // chosen by penalty merit.
    if (w.Best.Valid) {
        std::memcpy(u, w.BestU, sizeof(double) * w.N);
    } else {
        StartPoint(w, 0, search.Seed, u);
    }
    nlopt_opt local = nlopt_create(NLOPT_LN_COBYLA, static_cast<unsigned>(w.N));
    nlopt_set_lower_bounds(local, zero.data());
    nlopt_set_upper_bounds(local, one.data());
    nlopt_set_min_objective(local, LocalObjective, &w);
    const unsigned m = static_cast<unsigned>(search.Goals.Requires.size());
    if (m > 0) {
        // No slack is needed here because the limits were already moved inwards by SearchMargin.
        std::vector<double> tolerance(m, 0.0);
        nlopt_add_inequality_mconstraint(local, m, LocalConstraints, &w, tolerance.data());
    }
    // In the unit box one step size suits lengths and positions alike: 0.05 is a twentieth of a
    // variable's range, or 0.075 for bounds 4.25 to 5.75.
    nlopt_set_initial_step1(local, 0.05);
    nlopt_set_xtol_rel(local, 1e-7);
    nlopt_set_maxeval(local, static_cast<int>(std::max<long>(1, cycleEnd - w.Evaluations)));
    w.Current = local;
    // Dropping the cached point makes COBYLA's first request a fresh evaluation, which is counted
    // and passes the stop checks.
    w.HaveLast = false;
    nlopt_optimize(local, u, &merit);
    w.Current = nullptr;
    nlopt_destroy(local);
}

// A start: cycles until its budget is spent (a local search that converges
// early leaves budget for another cycle, whose global search includes the
// best point so far).
void RunStart(Worker& w, int start) {
    const BandSearch& search = *w.Search;
    // CRS2 draws from NLopt's own generator, so that one must be seeded too before a start can be
    // repeated with the same seed.
    nlopt_srand(static_cast<unsigned long>(search.Seed * 1000003ull + static_cast<uint64_t>(start)));
    double u[MaxVariables];
    StartPoint(w, start, search.Seed, u);
    // The floor grows with the number of variables, so that a cycle is not too short to be useful:
    // 19 variables ask for at least 1000 evaluations. The loop below still caps it at what is left
    // of the budget.
    const long cycleBudget = std::max<long>(w.Budget / CyclesPerStart, 50L * (w.N + 1));
    while (!w.Stop && w.Evaluations < w.Budget) {
        const long before = w.Evaluations;
        RunCycle(w, u, std::min(cycleBudget, w.Budget - w.Evaluations));
        // If NLopt returns without a fresh evaluation, for example on an error, the budget would
        // never shrink and the loop would not end.
        if (w.Evaluations == before) break;
        if (w.Best.Valid) std::memcpy(u, w.BestU, sizeof(double) * w.N);
    }
    // Also sent after an interrupt or a timeout, so the best design found until then still reaches
    // the parent.
    Report(w, ResultMessage);
}

// The parent's side of one worker. The final result takes precedence over the last progress
// message, which is kept so that a worker that dies early still contributes its latest design.
struct Channel {
    pid_t Pid = -1;
    int Fd = -1;
    // Bytes received that do not yet make up a whole Message.
    std::string Pending;
    bool Open = false;
    Message LastProgress;
    bool HaveProgress = false;
    bool HaveResult = false;
    Message Result;
};

void StatusLine(const BandOutcome& outcome, const std::vector<Channel>& channels, long long begun,
                const BandGoals& goals) {
    long evaluations = 0;
    BandScore best;
    for (const Channel& c : channels) {
        // One message per worker is counted, the newest in rank, because its evaluation count
        // already includes the earlier ones.
        const Message* m = c.HaveResult ? &c.Result : c.HaveProgress ? &c.LastProgress : nullptr;
        if (!m) continue;
        evaluations += static_cast<long>(m->Evaluations);
        BandScore s;
        s.Valid = m->Valid != 0;
        s.Objective = m->Objective;
        s.Violation = m->Violation;
        if (BetterScore(s, best)) best = s;
    }
    if (BetterScore(outcome.StartScore, best)) best = outcome.StartScore;
    const double elapsed = static_cast<double>(NowMs() - begun) / 1000;
    const double rate = elapsed > 0 ? evaluations / elapsed : 0;
    char line[200];
    std::snprintf(line, sizeof line, "%soptimise %.1f s  %.0f eval/s  best %s %.2f  %s",
                  LineRestart, elapsed, rate, BandFigureName(goals.Maximise),
                  best.Valid ? best.Objective : 0.0,
                  !best.Valid               ? "no valid design yet"
                  : best.Violation > 0      ? "requires not met"
                  : goals.Requires.empty() ? ""
                                            : "requires met");
    std::fputs(line, stderr);
    std::fflush(stderr);
}

// Reads what is there; false at the end of the pipe.
bool Drain(Channel& c) {
    // One read per call: poll has reported the pipe ready, so this read does not block, and
    // whatever does not fit is picked up in the next round.
    char buffer[4096];
    const ssize_t n = read(c.Fd, buffer, sizeof buffer);
    // An interrupted or empty read leaves the channel open; other errors are treated like the end
    // of the pipe.
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    c.Pending.append(buffer, static_cast<size_t>(n));
    while (c.Pending.size() >= sizeof(Message)) {
        Message m;
        // Copied out because the string's bytes need not be aligned for a Message. Raw bytes
        // suffice, as both ends are forks of one program with one layout.
        std::memcpy(&m, c.Pending.data(), sizeof m);
        c.Pending.erase(0, sizeof m);
        if (m.Kind == ResultMessage) {
            c.Result = m;
            c.HaveResult = true;
        } else {
            c.LastProgress = m;
            c.HaveProgress = true;
        }
    }
    return true;
}

// Forks count workers, each running body(index, fd) and ending; gathers
// their messages until every pipe ends.
template <class Body, class Tick>
bool RunWorkers(int count, std::vector<Channel>& channels, std::string& reason, Body body,
                Tick tick) {
    channels.assign(count, Channel());
    // A fork copies unwritten output buffers too; flushing first keeps a worker from printing the
    // same text again.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int k = 0; k < count; ++k) {
        int fds[2];
        if (pipe(fds) != 0) {
            reason = "cannot make a pipe for the workers";
            // Workers already started are not abandoned: the loop below still gathers their
            // messages and waits for them, and the reason makes the return value false.
            break;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            reason = "cannot start a worker process";
            break;
        }
        if (pid == 0) {
            close(fds[0]);
            // The child inherited the parent's read ends of the earlier pipes. Closing them leaves
            // the parent as the sole reader, so a writer notices when the parent is gone.
            for (int j = 0; j < k; ++j) close(channels[j].Fd);
            body(k, fds[1]);
            close(fds[1]);
            // Ends the child without running the exit handlers and static destructors that belong
            // to the parent.
            _exit(0);
        }
        // Needed for the loop below to end: while the parent holds a write end, its read would
        // never report the end of the pipe, and later workers would inherit that end too.
        close(fds[1]);
        channels[k].Pid = pid;
        channels[k].Fd = fds[0];
        channels[k].Open = true;
    }
    bool forwarded = false;
    for (;;) {
        // An interrupt sent to this process alone (not from the terminal,
        // which signals the whole group) reaches the workers too.
        if (InterruptRequested && !forwarded) {
            forwarded = true;
            for (const Channel& c : channels) {
                // Under OptimiseBand the workers have inherited OnInterrupt, so the signal makes
                // them stop searching and send their result instead of killing them.
                if (c.Pid > 0) kill(c.Pid, SIGINT);
            }
        }
        std::vector<pollfd> polls;
        // Maps an entry of polls back to its channel, as closed channels are left out: with
        // channel 0 of three closed, entry 0 is channel 1.
        std::vector<int> which;
        for (int k = 0; k < count; ++k) {
            if (!channels[k].Open) continue;
            polls.push_back({channels[k].Fd, POLLIN, 0});
            which.push_back(k);
        }
        if (polls.empty()) break;
        // The timeout lets tick run about every 250 ms even when no worker has anything to say.
        const int ready = poll(polls.data(), polls.size(), static_cast<int>(StatusInterval));
        if (ready < 0 && errno != EINTR) break;
        for (size_t p = 0; ready > 0 && p < polls.size(); ++p) {
            // A closed pipe may show up as POLLHUP without POLLIN, so any event leads to Drain,
            // whose read then finds the end.
            if (polls[p].revents == 0) continue;
            Channel& c = channels[which[p]];
            if (!Drain(c)) {
                close(c.Fd);
                c.Open = false;
            }
        }
        tick();
    }
    bool allStarted = true;
    for (Channel& c : channels) {
        // A channel is still open here only if poll failed. Closing it before the wait keeps a
        // worker that is writing from blocking for ever on a full pipe.
        if (c.Open) close(c.Fd);
        if (c.Pid > 0) {
            int status = 0;
            while (waitpid(c.Pid, &status, 0) < 0 && errno == EINTR) {
            }
        } else {
            allStarted = false;
        }
    }
    // False means that a worker could not be started. One that started but ended without a result
    // does not count as a failure here; callers see that from HaveResult.
    return allStarted && reason.empty();
}

}  // namespace

int ProcessorCount() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

void BandBounds(const std::vector<BandVariable>& variables, std::vector<double>& low,
                std::vector<double>& high) {
    low.clear();
    high.clear();
    const DesignRecord& d = State.Design;
    const int n = d.ElementCount;
    for (const BandVariable& v : variables) {
        const int e = v.Element;
        double lo = 0, hi = 0;
        if (v.Letter == 'L') {
            const double length = d.ElementLength[e];
            lo = length * 0.85;
            hi = std::min(length * 1.15, static_cast<double>(MaxDimension));
        } else {
            const double s = d.ElementSpacing[e];
            // With positions 0, 2 and 5, element 2 may move from 1 to 3.5 and element 3 from 3.5
            // to 6.5, the last gap being mirrored beyond the end. Adjacent ranges meet but do not
            // overlap. The first element has no neighbour before it, so its lower bound is its own
            // position.
            const double before = e > 1 ? d.ElementSpacing[e - 1] : s;
            const double after = e < n ? d.ElementSpacing[e + 1] : s + (s - before);
            lo = std::max(0.0, (before + s) / 2);
            hi = std::min(static_cast<double>(MaxDimension), (s + after) / 2);
        }
        // The cap at MaxDimension can push the upper bound below the lower one; the variable is
        // then fixed at lo.
        if (hi < lo) hi = lo;
        low.push_back(lo);
        high.push_back(hi);
    }
}

void PutBandVariables(const std::vector<BandVariable>& variables, const double* x) {
    for (size_t i = 0; i < variables.size(); ++i) {
        const BandVariable& v = variables[i];
        // Narrowed before scoring, so that what is judged is the value the record can hold.
        const float value = static_cast<float>(x[i]);
        if (v.Letter == 'L') {
            State.Design.ElementLength[v.Element] = value;
        } else {
            State.Design.ElementSpacing[v.Element] = value;
        }
    }
}

BandScore ScoreDesign(const BandGoals& goals, BandFigures& figures) {
    EvaluateBand(goals, GoalsNeedSideLobes(goals), figures);
    return ScoreBand(goals, figures);
}

DesignRecord AsStored(const DesignRecord& design) {
    DesignRecord stored = design;
    // Writing a value read back can in rare cases round once more: go on
    // until the file gives back what it was written from.
    for (int round = 0; round < 4; ++round) {
        DesignFileRecord record;
        record.Design = stored;
        DesignFileRecord read;
        std::string reason;
        // If the text cannot be read back, the last values are returned as they are.
        if (!ReadDesignFile(WriteDesignFile(record), read, reason)) return stored;
        bool same = true;
        for (int i = 1; i <= MaxElements; ++i) {
            same = same && read.Design.ElementLength[i] == stored.ElementLength[i] &&
                   read.Design.ElementSpacing[i] == stored.ElementSpacing[i] &&
                   read.Design.ElementDiameter[i] == stored.ElementDiameter[i];
        }
        same = same && read.Design.Frequency == stored.Frequency;
        // Takes over the whole design as read, including fields that the comparison above does not
        // look at.
        stored = read.Design;
        if (same) break;
    }
    return stored;
}

bool OptimiseBand(const BandSearch& search, BandOutcome& outcome, std::string& reason) {
    const long long begun = NowMs();
    outcome = BandOutcome();
    // The start is rounded first because the candidates are rounded too; otherwise a difference in
    // rounding alone could decide between them.
    State.Design = AsStored(State.Design);
    outcome.Start = State.Design;
    outcome.StartScore = ScoreDesign(search.Goals, outcome.StartFigures);
    if (!outcome.StartScore.Valid) {
        reason = "the design cannot be evaluated at every band frequency (outside the model)";
        return false;
    }
    // The upper limit protects the fixed arrays of MaxVariables entries in Message, Worker and
    // RunStart.
    if (search.Variables.empty() || static_cast<int>(search.Variables.size()) > MaxVariables) {
        reason = "nothing to vary";
        return false;
    }
    // The workers aim a little inside every requirement, so that the small
    // rounding of the design file cannot take a met requirement out again.
    BandSearch inner = search;
    // Dividing by the weight makes the shift equal in weighted units. With weight 1, an upper
    // limit of 2 becomes 1.9999 and a lower limit of 20 becomes 20.0001; with weight 10 the shift
    // is 0.00001.
    for (BandRequire& r : inner.Goals.Requires) {
        r.Limit += (r.AtMost ? -SearchMargin : SearchMargin) / ExcessWeight(r.Figure);
    }
    // This is also the number of starts, so another thread count searches from other points and
    // can give another result for the same seed.
    const int threads = search.Threads > 0 ? search.Threads : ProcessorCount();
    outcome.Threads = threads;
    const long total = search.Evaluations > 0                           ? search.Evaluations
                       : State.Model == EngineModel::MomentMethod ? DefaultBandEvaluationsMoment
                                                                  : DefaultBandEvaluations;
    const long perStart = std::max<long>(1, total / threads);

    std::vector<double> low, high;
    BandBounds(search.Variables, low, high);

    InterruptRequested = 0;
    struct sigaction action{}, previous{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Must come before the fork, so that the workers inherit the handler; the previous one is put
    // back afterwards.
    sigaction(SIGINT, &action, &previous);

    // Counted from the call of this function and not from the fork, so scoring the start uses up
    // part of the time.
    const long long deadline =
        search.Seconds > 0 ? begun + static_cast<long long>(search.Seconds * 1000) : 0;
    std::vector<Channel> channels;
    long long lastStatus = 0;
    const bool ran = RunWorkers(
        threads, channels, reason,
        [&](int start, int fd) {
            Worker w;
            w.Search = &inner;
            w.Low = low;
            w.High = high;
            w.N = static_cast<int>(search.Variables.size());
            w.Fd = fd;
            w.Deadline = deadline;
            w.Budget = perStart;
            w.LastReport = NowMs();
            RunStart(w, start);
        },
        [&] {
            if (!search.Progress) return;
            const long long now = NowMs();
            if (now - lastStatus < StatusInterval) return;
            lastStatus = now;
            StatusLine(outcome, channels, begun, search.Goals);
        });
    if (search.Progress) {
        std::fputs(LineRestart, stderr);
        std::fflush(stderr);
    }
    sigaction(SIGINT, &previous, nullptr);
    // Read before the flag is cleared on the next line.
    outcome.Interrupted = InterruptRequested != 0;
    InterruptRequested = 0;

    // The start, then each start's best in start order, scored afresh here.
    State.Design = outcome.Start;
    outcome.Best = outcome.Start;
    outcome.BestScore = outcome.StartScore;
    outcome.BestFigures = outcome.StartFigures;
    for (const Channel& c : channels) {
        if (!c.HaveResult && !c.HaveProgress) continue;
        const Message& m = c.HaveResult ? c.Result : c.LastProgress;
        outcome.Evaluations += static_cast<long>(m.Evaluations);
        if (m.TimedOut) outcome.TimedOut = true;
        if (!m.Valid || m.Count != static_cast<int>(search.Variables.size())) continue;
        // PutBandVariables writes just the varied values, so the rest must come from the start
        // again and not from the previous candidate.
        State.Design = outcome.Start;
        PutBandVariables(search.Variables, m.X);
        State.Design = AsStored(State.Design);
        BandFigures figures;
        // Scored against the limits as given and after rounding. The worker's own score is not
        // used, since it was taken against the tightened limits before rounding.
        const BandScore score = ScoreDesign(search.Goals, figures);
        if (BetterScore(score, outcome.BestScore)) {
            outcome.Best = State.Design;
            outcome.BestScore = score;
            outcome.BestFigures = figures;
        }
    }
    State.Design = outcome.Best;
    outcome.Elapsed = static_cast<double>(NowMs() - begun) / 1000;
    // RunWorkers has set the reason. State.Design already holds the best design of the workers
    // that did run.
    if (!ran) return false;
    // The results stored with the design: at its own frequency.
    if (ModelProblem().empty()) {
        // The trials leave results of other designs or frequencies behind, so they are either
        // calculated again for the chosen design or cleared.
        CalculateDesign();
        if (!EvaluationProblem().empty()) ClearResults();
    } else {
        ClearResults();
    }
    reason.clear();
    return true;
}

long ScoreTrials(const BandGoals& goals, const std::vector<BandVariable>& variables,
                 long evaluations, int threads, uint64_t seed) {
    if (threads <= 0) threads = ProcessorCount();
    std::vector<double> low, high;
    BandBounds(variables, low, high);
    // The division drops the remainder: 10 trials on 4 workers run 2 each, and 8 is returned.
    const long each = std::max<long>(1, evaluations / threads);
    std::vector<Channel> channels;
    std::string reason;
    const DesignRecord start = State.Design;
    RunWorkers(
        threads, channels, reason,
        [&](int k, int fd) {
            std::mt19937_64 random(seed + static_cast<uint64_t>(k));
            BandFigures figures;
            double x[MaxVariables];
            Message m;
            for (long t = 0; t < each; ++t) {
                for (size_t i = 0; i < variables.size(); ++i) {
                    const double u = static_cast<double>(random() >> 11) * (1.0 / 9007199254740992.0);
                    x[i] = low[i] + u * (high[i] - low[i]);
                }
                PutBandVariables(variables, x);
                const BandScore s = ScoreDesign(goals, figures);
                // Here Valid counts the valid trials and is not a flag as it is in Report.
                m.Valid += s.Valid ? 1 : 0;
                ++m.Evaluations;
            }
            m.Kind = ResultMessage;
            WriteWhole(fd, &m, sizeof m);
        },
        [] {});
    State.Design = start;
    long done = 0;
    for (const Channel& c : channels) {
        if (c.HaveResult) done += static_cast<long>(c.Result.Evaluations);
    }
    return done;
}
