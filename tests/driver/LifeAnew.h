#pragma once

// For tests of the app and of its camera views.

#include "cameraview/recording/RecordingMark.h"
#include "controls/LifeCycle.h"
#include "support/FreshStart.h"

/// Whether the app has ended, and whether it has recorded, belong to the process, which the next test of a program that
/// runs in one process shares.
inline const bool kLifeCycleBegunAnewAfterEachTest = (FreshStart::AtTestEnd([] {
                                                          LifeCycle::BeginAnew();
                                                          RecordingMark::BeginAnew();
                                                      }),
                                                      true);
