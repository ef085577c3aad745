#pragma once

#include <QString>

/// An HTTP request that the user has defined for a camera.
struct CustomCommand {
    QString sName;
    QString sCommand;  ///< The address to fetch.

    bool operator==(const CustomCommand&) const = default;
};
