#pragma once

#include <QImage>
#include <memory>

struct AVFrame;

/// One decoded picture at full size, still in the decoder's pixel format. Immutable; any thread may read it.
class Picture {
public:
    /// Shares the pixels of a frame in system memory.
    explicit Picture(const AVFrame& frame);

    QSize Size() const;
    const AVFrame& Frame() const { return *_frame; }

    /// The picture as BGRA (`QImage::Format_RGB32`), at its own size unless given one. Takes milliseconds: not for
    /// the UI thread.
    QImage ToImage(QSize size = {}) const;

private:
    std::shared_ptr<AVFrame> _frame;
};

using PicturePtr = std::shared_ptr<const Picture>;
