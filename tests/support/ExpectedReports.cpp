/*
 * Keeps a registry of the living ExpectedReports objects, which the observer set by FailOnOthers
 * goes through for each report. A report is stored in every object that matches it, and one that
 * none matches becomes a test failure. One mutex guards both the registry and the collected lists.
 */
#include "support/ExpectedReports.h"

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "core/Reports.h"

namespace {

std::mutex g_mutex;
std::vector<ExpectedReports*> g_expectations;

}  // namespace

ExpectedReports::ExpectedReports(QStringList expectedTexts) : _expectedTexts(std::move(expectedTexts)) {
    const std::lock_guard lock(g_mutex);
    g_expectations.push_back(this);
}

ExpectedReports::~ExpectedReports() {
    const std::lock_guard lock(g_mutex);
    std::erase(g_expectations, this);
}

// Copies the list under the lock, so that Count can filter its copy after the lock is released.
QStringList ExpectedReports::All() const {
    const std::lock_guard lock(g_mutex);
    return _reports;
}

int ExpectedReports::Count(const QString& sText) const {
    return static_cast<int>(All().filter(sText).size());
}

void ExpectedReports::FailOnOthers() {
    Utility::SetReportObserver([](const QString& sReport) {
        const auto isInReport = [&](const QString& sText) { return sReport.contains(sText); };
        bool bExpected = sReport.startsWith("Positive experience: ");  // a statistic, not an error
        const std::lock_guard lock(g_mutex);
        for (ExpectedReports* expectation : g_expectations) {
            if (expectation->_expectedTexts.isEmpty() || std::ranges::any_of(expectation->_expectedTexts, isInReport)) {
                expectation->_reports << sReport;
                bExpected = true;
            }
        }
        if (!bExpected) ADD_FAILURE() << "Unexpected error report: " << sReport.toStdString();
    });
}
