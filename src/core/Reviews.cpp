/*
 * Decides from stored settings when a user may be asked for a review, and keeps no state of its
 * own in memory. Good experiences raise a count, the count is compared with a threshold, and the
 * last request must lie far enough back. After a request, setNextReviewPoint moves both the time
 * and the threshold. The count and the reviewed flag are written by short tasks started on the
 * main thread, while the other setters write before they return.
 */
#include "core/Reviews.h"

#include <limits>

#include "core/Reports.h"
#include "core/Settings.h"
#include "platform/MainThread.h"

namespace {

constexpr std::chrono::seconds kRequestInterval = 48h;

/// The counts that are multiples of this are reported.
int ReportStep(int iCount) {
    static constexpr std::pair<int, int> kStepBelow[] = {{20, 10},  {50, 20},    {100, 30},  {200, 40},
                                                         {500, 50}, {1000, 100}, {5000, 200}};
    // The first limit above the count wins, so the rows must stay in rising order. A count of 45
    // is below 50, has step 20 and is not reported, while 60 has step 30 and is.
    for (const auto& [iLimit, iStep] : kStepBelow) {
        if (iCount < iLimit) return iStep;
    }
    return 500;
}

/// The stored number may have been edited to anything.
int Increased(int iValue, int iBy) {
    // The value is capped before the addition, so the sum stops at the largest int instead of
    // overflowing. iBy must not be negative.
    return std::min(iValue, std::numeric_limits<int>::max() - iBy) + iBy;
}

Task<> CountExperienceAsync(PendingWork) {
    co_await Delay(10ms);
    // No suspension lies between this read and the write below, so two tasks on one thread cannot
    // start from the same count.
    const int iCount = Increased(Utility::GetPositiveExperienceCount(), 1);
    Utility::SetSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY, iCount);
    if (iCount % ReportStep(iCount) == 0)
        Utility::LogMessageJsonAsync("Positive experience: " + QString::number(iCount));
}

Task<> StoreReviewedAsync(bool bIsReviewed, PendingWork) {
    co_await Delay(10ms);
    Utility::SetSettingValue(Settings::IsReviewed, bIsReviewed);
}

}  // namespace

void Utility::IncreasePositiveExperience() {
    // On one thread, so that views which end together are all counted.
    PostToMainThread([pending = PendingWork()] {
        Detach(CountExperienceAsync(pending), "Exception by IncreasePositiveExperience():");
    });
}

int Utility::GetPositiveExperienceCount() {
    return GetOrSetDefaultSettingValue(Settings::POSITIVE_EXPERIENCE_COUNT_KEY);
}

bool Utility::IsExperiencedUser() {
    return GetPositiveExperienceCount() > GetOrSetDefaultSettingValue(Settings::sPositiveExperienceThresholdKey);
}

bool Utility::isTimeToRequestReview() {
    // Read in any case: the first read starts the two days.
    const qint64 iLastRequest = GetOrSetDefaultSettingValue(Settings::LAST_REQUEST_TIME_KEY);
    // A stored time that lies in the future gives false until the clock is more than 48 hours past
    // it.
    return IsExperiencedUser() && iLastRequest < QDateTime::currentSecsSinceEpoch() - kRequestInterval.count();
}

void Utility::setNextReviewPoint() {
    SetSettingValue(Settings::LAST_REQUEST_TIME_KEY, QDateTime::currentSecsSinceEpoch());
    SetSettingValue(Settings::sPositiveExperienceThresholdKey,
                    Increased(GetOrSetDefaultSettingValue(Settings::sPositiveExperienceThresholdKey), 5));
}

void Utility::SetInitialReviewThreshold(int iThreshold) {
    GetOrSetDefaultSettingValue(Settings::sPositiveExperienceThresholdKey, iThreshold);
}

void Utility::setIsReviewedAsync(bool bIsReviewed) {
    PostToMainThread([bIsReviewed, pending = PendingWork()] { Detach(StoreReviewedAsync(bIsReviewed, pending)); });
}

bool Utility::IsReviewed() {
    return GetOrSetDefaultSettingValue(Settings::IsReviewed);
}

void Utility::resetReviewParameters() {
    SetSettingValue(Settings::IsReviewed, false);
    SetSettingValue(Settings::sPositiveExperienceThresholdKey, Settings::POSITIVE_EXPERIENCE_THRESHOLD_DEFAULT);
    SetSettingValue(Settings::LAST_REQUEST_TIME_KEY, QDateTime::currentSecsSinceEpoch());
}

void Utility::SetCurrentPositiveExperience(bool bPositive) {
    SetSettingValue(Settings::CurrentPositiveExperience, bPositive);
}

bool Utility::IsCurrentExperiencePositive() {
    return GetOrSetDefaultSettingValue(Settings::CurrentPositiveExperience);
}
