#pragma once

#include <QQuickItem>

// Searches below an item, depth first: an item comes before its descendants, and those before its next sibling.
namespace Utility {

template <typename T>
QList<T*> FindElementsByTypeExhaustive(const QQuickItem& parent) {
    QList<T*> found;
    for (auto* child : parent.childItems()) {
        if (auto* match = qobject_cast<T*>(child)) found << match;
        found << FindElementsByTypeExhaustive<T>(*child);
    }
    return found;
}

QQuickItem* FindElementByNameExhaustive(const QQuickItem& parent, const QString& sName);
/// An item's tag is its property `tag`.
QQuickItem* FindElementByTagExhaustive(const QQuickItem& parent, const QVariant& tag);
QQuickItem& GetRoot(QQuickItem& element);

}  // namespace Utility
