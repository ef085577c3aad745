/*
 * Ties a player to the time its page is shown, while the canvas it draws on lives as long as the
 * page object.
 */
#pragma once

#include "controls/Page.h"
#include "playback/MediaFilePlayer.h"
#include "playback/VideoCanvas.h"

/// Plays one MP4 file that the user picks on arrival.
class PlayVideoFile : public Page {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the frame")
    Q_PROPERTY(QVariant canvas READ Canvas CONSTANT)

public:
    Task<> OnNavigatedTo(NavigationEvent event) override;
    void OnNavigatingFrom() override { _player.reset(); }

private:
    QVariant Canvas() const { return QVariant::fromValue(_canvas); }

    // Made together with the page, so it can be read as a constant property before any file has
    // been opened.
    const std::shared_ptr<VideoCanvas> _canvas = std::make_shared<VideoCanvas>();
    std::shared_ptr<MediaFilePlayer> _player;
};
