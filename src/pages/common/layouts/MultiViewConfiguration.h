#pragma once

#include <utility>
#include <vector>

#include <QUuid>
#include <nlohmann/json_fwd.hpp>

#include "cameraview/StreamInfo.h"

/// A layout of the camera wall: its grid, and what each cell shows.
struct MultiViewConfiguration {
    /// The most rows or columns that a stored layout may ask for.
    static constexpr int kLongestSide = 32;

    QUuid guid = QUuid::createUuid();
    QString sName;
    int iRowCount = 0;
    int iColumnCount = 0;
    bool bIsMuted = true;
    /// By cell key, in the order of first use. Cells outside the grid stay, for the day it grows again.
    std::vector<std::pair<QString, std::shared_ptr<StreamInfo>>> dictStreamInfo;

    static QString GetGridCellKey(int iRow, int iColumn);
    static bool IsSaneSide(int iCount) { return iCount >= 0 && iCount <= kLongestSide; }

    /// Null for a cell without an entry.
    std::shared_ptr<StreamInfo> Cell(int iRow, int iColumn) const;
    void SetCell(int iRow, int iColumn, std::shared_ptr<StreamInfo> si);

    QString FileName() const { return guid.toString(QUuid::WithoutBraces); }
    /// As in "Yard (2x3)".
    QString ToString() const;
};

/// The stored form, whose copies of the cameras hold no password.
void to_json(nlohmann::ordered_json& json, const MultiViewConfiguration& mvc);
/// Throws when a value does not fit its member, or the grid is absurd.
void from_json(const nlohmann::ordered_json& json, MultiViewConfiguration& mvc);
