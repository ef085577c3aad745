/*
 * Finds items in a QML item tree by the value of a property, and climbs from an item to its
 * topmost parent.
 */
#include "controls/VisualTree.h"

namespace {

// The first match in depth-first order wins; `parent` itself is not tested, and null means no
// match.
QQuickItem* FindByProperty(const QQuickItem& parent, const char* name, const QVariant& value) {
    for (auto* item : Utility::FindElementsByTypeExhaustive<QQuickItem>(parent)) {
        if (item->property(name) == value) return item;
    }
    return nullptr;
}

}  // namespace

QQuickItem* Utility::FindElementByNameExhaustive(const QQuickItem& parent, const QString& sName) {
    return FindByProperty(parent, "objectName", sName);
}

QQuickItem* Utility::FindElementByTagExhaustive(const QQuickItem& parent, const QVariant& tag) {
    return FindByProperty(parent, "tag", tag);
}

QQuickItem& Utility::GetRoot(QQuickItem& element) {
    return element.parentItem() ? GetRoot(*element.parentItem()) : element;
}
