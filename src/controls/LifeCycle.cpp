/*
 * Keeps the state of quitting in one token held by `PendingWork`: cancelled means quitting, and
 * `BeginAnew` replaces it.
 */
#include "controls/LifeCycle.h"

const CancelToken& LifeCycle::Quitting() {
    return PendingWork::Quitting();
}

bool LifeCycle::IsQuitting() {
    return Quitting().IsCancelled();
}

void LifeCycle::BeginQuitting() {
    Quitting().Cancel();
}

void LifeCycle::BeginAnew() {
    PendingWork::Quitting() = {};
}
