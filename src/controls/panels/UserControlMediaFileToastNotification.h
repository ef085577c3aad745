#pragma once

#include <QtQml/qqml.h>
#include <QImage>

#include "controls/ObservableObject.h"
#include "platform/Async.h"

/// A notice inside a page or view that hides itself again; `MediaFileToast` shows it. When it is about a media file
/// it carries the file's thumbnail, and a tap opens the file.
class UserControlMediaFileToastNotification : public ObservableObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a model")
    Q_PROPERTY(QString sTitle MEMBER _sTitle NOTIFY changed)
    Q_PROPERTY(QString sContent MEMBER _sContent NOTIFY changed)
    Q_PROPERTY(bool bShow MEMBER _bShow NOTIFY changed)
    Q_PROPERTY(bool bHasFile READ HasFile NOTIFY changed)
    Q_PROPERTY(QImage thumbnail MEMBER _thumbnail NOTIFY changed)

public:
    ~UserControlMediaFileToastNotification() override { _superseded.Cancel(); }

    /// Without `sfMedia`, the file of an earlier notice stays. Any thread may call this.
    void Show(const QString& sTitle, const QString& sContent, const QString& sfMedia = {},
              int iDisplayDurationMS = 4000);

    Q_INVOKABLE void OnTapped();
    /// Any key does what a tap does, for a host that hands its keys on.
    Q_INVOKABLE void OnKeyUp() { OnTapped(); }
    Q_INVOKABLE void OnClick() { Set(_bShow, false); }

private:
    bool HasFile() const { return !_sfMediaFile.isEmpty(); }
    Task<> ShowAsync(QString sTitle, QString sContent, QString sfMedia, std::chrono::milliseconds duration);

    QString _sTitle;
    QString _sContent;
    bool _bShow = false;
    QString _sfMediaFile;
    QImage _thumbnail;
    CancelToken _superseded;
};
