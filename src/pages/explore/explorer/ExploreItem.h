#pragma once

#include <vector>

#include <QVariantMap>

/// An entry of the explorer: a title with a text under it.
struct DataItemViewModel {
    QString Title;
    QString Information;
};

/// A branch of the explorer's tree, shown as an expander: a service, one of its answers, or a media profile.
struct ExploreItem {
    QString sName;
    std::vector<DataItemViewModel> entries;
    std::vector<ExploreItem> Items;

    /// A null title or text reads "N/A"; an empty one stays empty.
    void AddItem(const QString& sTitle, const QString& sContent);

    /// For QML: {name, entries: [{title, information}], items: [the same again]}.
    QVariantMap ToVariant() const;
};
