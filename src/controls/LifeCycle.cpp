#include "controls/LifeCycle.h"

const CancelToken& LifeCycle::Quitting() {
    static const CancelToken quitting;
    return quitting;
}

bool LifeCycle::IsQuitting() {
    return Quitting().IsCancelled();
}

void LifeCycle::BeginQuitting() {
    Quitting().Cancel();
}
