#pragma once

#include <vector>

#include <QAbstractListModel>

#include "pages/home/tiles/DeviceItem.h"

/// The tiles in the order shown, the add tile last. A delegate receives its tile as `item`.
class DeviceItemList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the main page")

public:
    using Items = std::vector<std::shared_ptr<DeviceItem>>;

    const Items& All() const { return _items; }
    /// Null outside the list.
    std::shared_ptr<DeviceItem> At(int index) const;
    void Reset(Items items);

    /// Puts a camera's tile in the place of another's. The add tile neither moves nor makes way.
    Q_INVOKABLE void Move(int iFrom, int iTo);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "item"}}; }

private:
    Items _items;
    Items _retired;  // their delegates are deleted a little after a reset, and read them until then
};
