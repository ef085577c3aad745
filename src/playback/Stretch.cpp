/*
 * Sizes a picture by its stretch mode and centres it, with negative offsets where it overhangs.
 */
#include "playback/Stretch.h"

QRect PlacePicture(QSize picture, QSize area, Stretch stretch) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    QSize size = picture;
    switch (stretch) {
        case Stretch::None: break;
        case Stretch::Fill: size = area; break;
        case Stretch::Uniform: size.scale(area, Qt::KeepAspectRatio); break;
        case Stretch::UniformToFill: size.scale(area, Qt::KeepAspectRatioByExpanding); break;
    }
    // Keeping its shape, a 1000x1 picture scaled into 100x100 would get height 0.
    size = size.expandedTo({1, 1});
    return {QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}
