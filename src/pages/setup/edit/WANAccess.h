#pragma once

#include <QString>

/// What the user must set up in the router to reach a camera from outside its network.
struct WANAccess {
    QString sHost;
    QString sPublicIP;
    QString sONVIFPort;
    QString sRTSPPort;
    QString sSnapshotPort;  ///< "N/A" for none.

    QString Instructions() const;

    /// The port to forward to a camera's own when several cameras need that one; 0 when it is no number.
    static int GetExternalPort(const QString& sInternalPort);
};
