#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>

/// A list that only grows, so that the rows on screen stay as they are while more arrive. Its one role is "row".
template <typename Row>
class AccessRowList : public QAbstractListModel {
public:
    void Append(std::shared_ptr<Row> row) {
        beginInsertRows({}, rowCount(), rowCount());
        _rows.push_back(std::move(row));
        endInsertRows();
    }

    /// A copy, which may be walked across awaits while the list grows.
    std::vector<std::shared_ptr<Row>> Rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(_rows.size());
    }
    QVariant data(const QModelIndex& index, int iRole) const override {
        if (!index.isValid() || iRole != Qt::UserRole) return {};
        return QVariant::fromValue(_rows[static_cast<std::size_t>(index.row())].get());
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "row"}}; }

private:
    std::vector<std::shared_ptr<Row>> _rows;
};
