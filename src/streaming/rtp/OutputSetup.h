#pragma once

#include <cstdint>
#include <span>

#include "codec/ParameterSets.h"
#include "streaming/rtp/RTPContext.h"

/// Learns the parameter sets of one run, from the description and from the stream, and starts the output when enough
/// is known.
class OutputSetup {
public:
    explicit OutputSetup(RTPContext& context);

    const ParameterSets& Sets() const { return _sets; }

    /// Takes whichever steps of the set-up have become possible.
    void Advance(std::uint64_t ulStreamTime);
    /// A picture has gone into the player's queue.
    void CountQueuedPicture() { ++_iQueuedSamples; }

    /// Keeps a unit from the stream if it is a parameter set of a kind that is not known yet.
    void Capture(std::span<const std::uint8_t> unit);
    /// The stream brings its sets together with its pictures, so none need be queued.
    void SkipPresetup() { _bH264Presetup = true; }

private:
    void InitializeOpenSource();
    void Presetup(std::uint64_t ulStreamTime);
    void DecodeDescribedSets();
    /// Keeps a set from the description if it is of a kind that is not known yet or is a further PPS, and an SPS
    /// only if it parses.
    void TakeDescribedSet(const QString& sBase64);
    /// Where a parameter set of this type is kept; null for other units.
    std::vector<std::uint8_t>* SetOfType(std::uint8_t byteNALType);
    /// Decodes a Base64 text into `set`. False, and logged, when it is not one.
    bool Decode(const QString& sBase64, std::vector<std::uint8_t>& set);
    void LogMissingSets();
    bool IsH265() const { return _sets.encoding == VideoEncoding::H265; }

    RTPContext& _context;
    ParameterSets _sets;
    bool _bDescribedSetsDecoded = false;
    /// After so many queued pictures the set-up goes on without a PPS.
    int _iInitializationSizeMax;
    bool _bH264Presetup = false;
    bool _bH26XInitialized = false;
    /// Until the player is set up it takes nothing from its queue, so this is the queue's length.
    std::int64_t _iQueuedSamples = 0;
};
