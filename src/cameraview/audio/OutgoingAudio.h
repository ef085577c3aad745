#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "platform/Task.h"

/// One talk: sends the microphone to a camera's loudspeaker, from construction until `DisposeAsync` or destruction.
/// It shows its own failures. UI thread only.
class OutgoingAudio {
public:
    /// Hears the mean magnitude of each captured chunk, from 0 to 32768. Never called after the talk has ended.
    using AudioDataSentCallback = std::function<void(int iLevel)>;

    /// `sMake` is the make of the camera's device model, and a null text for a camera without one. With
    /// `bSecureOrigin` (the camera is reached by HTTPS) the password is never sent as Basic over plain HTTP.
    OutgoingAudio(const QString& sUriAudioOutput, const QString& sMake, const QString& sUserName,
                  const QString& sPassword, AudioDataSentCallback callback = {}, bool bSecureOrigin = false);
    OutgoingAudio(const OutgoingAudio&) = delete;
    OutgoingAudio& operator=(const OutgoingAudio&) = delete;
    ~OutgoingAudio();

    /// Stops the microphone and closes the connection, both before it returns.
    Task<> DisposeAsync();

private:
    class Talk;
    const std::shared_ptr<Talk> _talk;
};
