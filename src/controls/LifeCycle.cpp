#include "controls/LifeCycle.h"

namespace {

CancelToken& QuittingToken() {
    static CancelToken quitting;
    return quitting;
}

}  // namespace

const CancelToken& LifeCycle::Quitting() {
    return QuittingToken();
}

bool LifeCycle::IsQuitting() {
    return Quitting().IsCancelled();
}

void LifeCycle::BeginQuitting() {
    Quitting().Cancel();
}

void LifeCycle::BeginAnew() {
    QuittingToken() = {};
}
