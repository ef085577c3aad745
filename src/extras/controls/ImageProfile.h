#pragma once

#include <QtQml/qqml.h>
#include <QUuid>

/// A picture format, which `UCImageProfile` shows. Its owner emits `changed` after changing a member.
class ImageProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int iWidth MEMBER iWidth NOTIFY changed)
    Q_PROPERTY(int iHeight MEMBER iHeight NOTIFY changed)
    Q_PROPERTY(QString sDescription MEMBER sDescription NOTIFY changed)
    Q_PROPERTY(bool bMonochromatic MEMBER bMonochromatic NOTIFY changed)

public:
    int iWidth = 0;
    int iHeight = 0;
    QString sDescription;
    bool bMonochromatic = false;
    const QUuid guid = QUuid::createUuid();

signals:
    void changed();
};
