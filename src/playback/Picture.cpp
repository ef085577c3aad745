/*
 * Keeps a reference to a decoded frame and converts it to an image only on request.
 */
#include "playback/Picture.h"

#include "playback/BgraVideoRenderer.h"
#include "playback/FFmpeg.h"

Picture::Picture(const AVFrame& frame) : _frame(FFmpeg::Own(av_frame_clone(&frame), "Could not allocate AVFrame.")) {}

QSize Picture::Size() const {
    return {_frame->width, _frame->height};
}

QImage Picture::ToImage(QSize size) const {
    // A width or height of zero or less counts as no size given.
    return BgraVideoRenderer(BgraVideoRenderer::Quality::Best).ToBGRA(*this, size.isEmpty() ? Size() : size);
}
