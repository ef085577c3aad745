#pragma once

#include <QStringList>

/// An error report fails the test, unless it is expected. While this object lives, reports that contain one of the
/// given texts are expected and collected; with no text given, all are.
///
///     ExpectedReports reports({"Exception in Save()"});
///     ...
///     EXPECT_EQ(reports.Count("disk"), 1);
class ExpectedReports {
public:
    explicit ExpectedReports(QStringList expectedTexts = {});
    ~ExpectedReports();
    ExpectedReports(const ExpectedReports&) = delete;
    ExpectedReports& operator=(const ExpectedReports&) = delete;

    /// The reports so far, from any thread, repetitions included.
    QStringList All() const;
    /// How many of them contain the text.
    int Count(const QString& sText = {}) const;

    /// Starts watching. The test programs' `main` does this.
    static void FailOnOthers();

private:
    const QStringList _expectedTexts;
    QStringList _reports;
};
