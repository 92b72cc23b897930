#pragma once

#include "data/fb/Error.h"
#include "data/fb/Transaction.h"

#include <functional>

namespace fb {

// Runs `work` in a fresh transaction and commits when `done` says the outcome
// should be kept; anything else rolls back. A transaction that lost a race
// for a row to another workstation (a lock conflict, or with
// `retryUniqueViolation` a row the other one inserted first) is started again
// from the committed state, a few times before the error reaches the caller.
// Work that computes what it writes from what it read (a recomputation)
// passes snapshot `options`: a row another workstation changed since the
// work began is then a conflict and the work starts again, never a silent
// overwrite.
template <typename Work, typename Done>
auto runRetried(Database& db, Work work, Done done, bool retryUniqueViolation = false,
                const TransactionOptions& options = {})
{
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tr(db, options);
            auto outcome = work(tr);
            if (done(outcome))
                tr.commit();
            return outcome;
        } catch (const Error& e) {
            const bool race = e.isLockConflict() || (retryUniqueViolation && e.isUniqueViolation());
            if (attempt >= kAttempts || !race)
                throw;
        }
    }
}

} // namespace fb
