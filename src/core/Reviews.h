#pragma once

/// When to ask the user for a review: after enough positive experiences, and never twice within two days.
/// Any thread may call; nothing here waits or throws.
namespace Utility {

/// Counts one, shortly afterwards, and reports the count at growing steps.
void IncreasePositiveExperience();
int GetPositiveExperienceCount();

/// Whether the count is above the threshold.
bool IsExperiencedUser();
/// Whether, besides, more than two days have passed since the last request.
bool isTimeToRequestReview();
/// Puts the request off by two days and five experiences.
void setNextReviewPoint();
/// Has no effect once a threshold is stored.
void SetInitialReviewThreshold(int iThreshold);

/// Whether the user has reviewed or declined. The write happens shortly afterwards.
void setIsReviewedAsync(bool bIsReviewed);
bool IsReviewed();

/// Not reviewed, the default threshold, and the two days start now. The count stays.
void resetReviewParameters();

void SetCurrentPositiveExperience(bool bPositive);
bool IsCurrentExperiencePositive();

}  // namespace Utility
