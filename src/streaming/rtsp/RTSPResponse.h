#pragma once

#include <optional>

#include <QStringList>

/// One answer of a camera: RTSP, or HTTP on the tunnel's GET leg.
struct RTSPResponse {
    bool bHTTP = false;
    int iStatus = 0;
    QString sHead;  ///< The status line and the header lines, with the empty line that ends them.
    QString sBody;

    QString Text() const { return sHead + sBody; }
    bool IsSuccess() const { return iStatus / 100 == 2; }

    /// The trimmed values of every header of that name, whatever its case.
    QStringList Headers(QStringView sName) const;
    /// The first of them.
    std::optional<QString> Header(QStringView sName) const;
    /// The number that the first of them begins with.
    std::optional<int> NumberHeader(QStringView sName) const;
};
