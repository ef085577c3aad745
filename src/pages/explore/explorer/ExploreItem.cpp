#include "pages/explore/explorer/ExploreItem.h"

void ExploreItem::AddItem(const QString& sTitle, const QString& sContent) {
    entries.push_back({sTitle.isNull() ? "N/A" : sTitle, sContent.isNull() ? "N/A" : sContent});
}

QVariantMap ExploreItem::ToVariant() const {
    QVariantList entryList;
    for (const auto& entry : entries) {
        entryList.append(QVariantMap{{"title", entry.Title}, {"information", entry.Information}});
    }
    QVariantList itemList;
    for (const auto& item : Items) itemList.append(item.ToVariant());
    return {{"name", sName}, {"entries", entryList}, {"items", itemList}};
}
