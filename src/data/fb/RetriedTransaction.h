#pragma once

#include "data/fb/Error.h"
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

} // namespace detail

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
