#pragma once

#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace fb {

namespace detail {

// How long a transaction that keeps losing races is started again before the
// user is told: many workstations on one hot row (a shared account, a
// best-selling item) each lose a few times in a row, so the limit is time,
// not a small count.
inline constexpr std::chrono::milliseconds kRetryBudget{20000};
inline constexpr int kMaxAttempts = 400;

// A short random pause before the next attempt. The first ones go again at
// once: a lock wait already queued them behind the winner, and a pause only
// lets later ones overtake. After that the pause grows (at most 20 ms), so
// transactions that keep losing to each other come back apart.
inline void backOff(int attempt)
{
    if (attempt < 3)
        return;
    thread_local std::minstd_rand random{std::random_device{}()};
    const int ceiling = std::min(20, 1 << std::min(attempt - 2, 5));
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, ceiling * 1000)(random)));
}

// The engine's "update conflicts with concurrent update": the row was
// changed by a transaction that committed while this one waited for it. A
// true deadlock or a lock time-out lacks it.
inline constexpr long kUpdateConflict = 335544451;

// How long one step keeps going again on its own before the whole
// transaction is started again instead.
inline constexpr std::chrono::milliseconds kStepBudget{5000};

} // namespace detail

// Runs one step of a READ COMMITTED transaction (the default options) and,
// when it lost its row to a transaction that committed while this one waited
// (an update conflict), runs that step again at once: it then reads or
// changes the row as the winner left it. The transaction keeps what it did
// before, rows it already holds stay held, and it does not queue again at
// the first hot row behind every later transaction, as a restart would.
// Only for steps that change rows relatively (SET X = X + :d) or read them
// WITH LOCK before computing what they write: they are right on any
// committed state. With `undoAsOne` the step runs under a savepoint, so a
// step of several statements (a batch, a cursor that locks row by row) is
// undone as a whole before it goes again; a single statement the engine
// undoes by itself. Any other failure, a deadlock, a lock time-out, or
// conflicts beyond a few seconds go to the caller (runRetried then starts
// the whole transaction again).
template <typename Step>
auto retryStep(Transaction& tr, Step step, bool undoAsOne = false)
{
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        if (undoAsOne)
            executeKept(tr, QStringLiteral("SAVEPOINT RETRIED_STEP"));
        try {
            return step();
        } catch (const Error& e) {
            if (!e.hasCode(detail::kUpdateConflict)
                || std::chrono::steady_clock::now() - started > detail::kStepBudget)
                throw;
            if (undoAsOne)
                executeKept(tr, QStringLiteral("ROLLBACK TO SAVEPOINT RETRIED_STEP"));
        }
    }
}

// Runs `work` in a fresh transaction and commits when `done` says the outcome
// should be kept; anything else rolls back. A transaction that lost a race
// for a row to another workstation (a lock conflict, a deadlock, or with
// `retryUniqueViolation` a row the other one inserted first) is rolled back
// and started again from the committed state after a short random pause,
// until it gets through or about 20 s have gone; then the caller gets an
// Error saying so in one sentence (lostRaceText) with nothing written.
// Work that computes what it writes from what it read (a recomputation)
// passes snapshot `options`: a row another workstation changed since the
// work began is then a conflict and the work starts again, never a silent
// overwrite.
template <typename Work, typename Done>
auto runRetried(Database& db, Work work, Done done, bool retryUniqueViolation = false,
                const TransactionOptions& options = {})
{
    const auto started = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tr(db, options);
            auto outcome = work(tr);
            if (done(outcome))
                tr.commit();
            return outcome;
        } catch (const Error& e) {
            const bool race = e.isLockConflict() || (retryUniqueViolation && e.isUniqueViolation());
            if (!race)
                throw;
            if (attempt >= detail::kMaxAttempts || std::chrono::steady_clock::now() - started > detail::kRetryBudget)
                throw Error(lostRaceText(), e.codes());
        }
        detail::backOff(attempt);
    }
}

} // namespace fb
