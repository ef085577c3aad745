#include "controls/LifeCycle.h"

#include <atomic>

namespace {

std::atomic<bool> g_bQuitting = false;

}  // namespace

bool LifeCycle::IsQuitting() {
    return g_bQuitting;
}

void LifeCycle::BeginQuitting() {
    g_bQuitting = true;
}
