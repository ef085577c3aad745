#include "pages/home/tiles/DeviceItemList.h"

std::shared_ptr<DeviceItem> DeviceItemList::At(int index) const {
    return index >= 0 && index < rowCount() ? _items[index] : nullptr;
}

void DeviceItemList::Reset(Items items) {
    beginResetModel();
    _retired = std::exchange(_items, std::move(items));
    endResetModel();
}

void DeviceItemList::Move(int iFrom, int iTo) {
    const auto moved = At(iFrom);
    const auto displaced = At(iTo);
    if (!moved || !displaced || moved == displaced || moved->IsAddTile() || displaced->IsAddTile()) return;

    beginMoveRows({}, iFrom, iFrom, {}, iTo > iFrom ? iTo + 1 : iTo);
    _items.erase(_items.begin() + iFrom);
    _items.insert(_items.begin() + iTo, moved);
    endMoveRows();
}

int DeviceItemList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_items.size());
}

QVariant DeviceItemList::data(const QModelIndex& index, int role) const {
    return role == Qt::UserRole ? QVariant::fromValue(At(index.row()).get()) : QVariant();
}
