#pragma once

#include <QString>

#include "codec/ParameterSets.h"
#include "codec/SliceData.h"

/// Takes what an `RTPReceiver` makes of its packets. Every call is made from within `ProcessRTPandRTCPPacket` and must
/// not reset or destroy the receiver. What a call throws is reported, and costs no more than the packet in hand.
class RTPListener {
public:
    virtual ~RTPListener() = default;

    /// A parameter set has become known, from the description or from the stream; `sets` holds all that are known.
    virtual void OnParameterSets(const ParameterSets& sets) = 0;
    /// Once a run, for the player only: samples of the parameter sets (VPS, SPS, PPS) to put into its queue.
    virtual void QueueParameterSets(const std::vector<VideoSample>& samples) = 0;
    /// Once a run, unless the software path is used: enough has been queued to start the players.
    virtual void SetupMediaElement(const ParameterSets& sets) = 0;
    /// Once a run, on the software path, before its first picture: start the decoder and feed it the sets that are
    /// known (`ToSamples`), which may be none.
    virtual void InitializeOpenSource(const ParameterSets& sets) = 0;

    /// One whole H.264 or H.265 picture, in decoding order, for recorder and player.
    virtual void OnVideoSample(const VideoSample& sample) = 0;
    /// One JPEG file, in one piece.
    virtual void OnJPEGFrame(const Sample& sample, PictureSize size) = 0;
    /// One AAC access unit, or one packet of G.711 decoded to 16-bit little-endian PCM; in one piece, never empty.
    virtual void OnAudioSample(const Sample& sample) = 0;

    /// A compound RTCP packet for the camera, to be sent where the transport has a way to.
    virtual void SendRTCPReport(std::span<const std::uint8_t> report) = 0;

    /// A status text for the user, also to be logged.
    virtual void ShowStatus(const QString& sStatus) = 0;
    /// An entry for the decoder's log.
    virtual void AddLog(const QString& sEntry) = 0;
    /// A text for an error report.
    virtual void LogMessage(const QString& sMessage) = 0;
};
