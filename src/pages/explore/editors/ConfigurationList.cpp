#include "pages/explore/editors/ConfigurationList.h"

void ConfigurationList::Fill(QStringList tokens, QStringList texts) {
    _tokens = std::move(tokens);
    _texts = std::move(texts);
    emit textsChanged();
}

void ConfigurationList::Select(const QString& sToken) {
    _iSelected = static_cast<int>(_tokens.indexOf(sToken));
    emit selectionChanged();
}

void ConfigurationList::Pick(int iIndex) {
    if (iIndex < 0 || iIndex >= _tokens.size()) return;
    _iSelected = iIndex;
    emit selectionChanged();
    emit picked(_tokens[iIndex]);
}
