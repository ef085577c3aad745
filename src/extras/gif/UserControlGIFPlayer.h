#pragma once

#include "controls/basic/StillImage.h"
#include "platform/Async.h"

/// Shows one GIF file in a loop.
class UserControlGIFPlayer : public StillImage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sfGIF READ File WRITE SetFile NOTIFY fileChanged)
    Q_PROPERTY(QString sError READ sError CONSTANT)

public:
    using StillImage::StillImage;
    ~UserControlGIFPlayer() override { _bDisposed.Cancel(); }

    QString File() const { return _sfGIF; }
    /// Plays the file from its start. No file stops the animation at the frame that is showing.
    void SetFile(const QString& sfGIF);
    QString sError() const;

    /// Ends the animation and shows nothing.
    Q_INVOKABLE void Stop();

signals:
    void fileChanged();

private:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

    QString _sfGIF;
    CancelToken _bDisposed;
};
