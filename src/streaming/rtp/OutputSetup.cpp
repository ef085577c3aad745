/*
 * Decides when the output can be started and with which parameter sets. Sets come from two
 * sources, the stream through Capture and the session description through DecodeDescribedSets, and
 * both fill _sets, where the first usable set of a type stays. Advance is the driver and is meant
 * to be called again and again: it either starts the open source output at once, or first queues
 * the sets in Presetup and then sets up the media element when enough samples are queued. After
 * that it does nothing.
 */
#include "streaming/rtp/OutputSetup.h"

#include <algorithm>
#include <utility>

#include <QStringList>

#include "codec/NALUnit.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/Text.h"
#include "platform/Error.h"

namespace {

/// The pictures that wait for the stream's own parameter sets when the description names none that can be used.
constexpr int kSizeMaxWithoutSets = 100;

}  // namespace

OutputSetup::OutputSetup(RTPContext& context)
    : _context(context),
      _sets{.encoding = context.H26xEncoding()},
      _iInitializationSizeMax(context.description.iH264InitializationSizeMax) {}

void OutputSetup::Advance(std::uint64_t ulStreamTime) {
    if (_bH26XInitialized) return;
    const RTPDescription& description = _context.description;
    // This way waits for neither pictures nor sets from the stream; it goes by the description on
    // the first call.
    if (description.bUseOpenSouce) return InitializeOpenSource();

    const bool bSetsKnown = !_sets.sPS.empty() && !_sets.pPS.empty();
    // The stream's own sets are preferred. Only when the limit of queued samples is reached
    // without them does the description have to do: with a limit of 5, that is at the fifth
    // sample.
    if (!_bH264Presetup && (bSetsKnown || _iQueuedSamples >= _iInitializationSizeMax)) {
        Presetup(ulStreamTime);
    }
    // Presetup adds the parameter sets to this count. If it queued two, one picture makes 3 > 2
    // and is enough. Both steps can happen in one call.
    if (_bH264Presetup && (_iQueuedSamples > 2 || description.AudioEncodingName == u"Unknown")) {
        _context.listener.AddLog(
            "H.26x pre-setup has finished and the video samples are sufficient for initializing MediaElements. ");
        _context.listener.SetupMediaElement(_sets);
        _context.listener.ShowStatus("Media playing has started.");
        // Set last, so if the listener throws during setup, the next call tries again.
        _bH26XInitialized = true;
    }
}

void OutputSetup::InitializeOpenSource() {
    // Set before the work, so this runs once even if a step below throws.
    _bH26XInitialized = true;
    DecodeDescribedSets();
    LogMissingSets();
    for (const auto* set : {&_sets.vPS, &_sets.sPS, &_sets.pPS}) {
        // Sets from the description have not passed through the depacketiser, which counts the
        // units of the stream, so they are counted here.
        if (!set->empty()) _context.counter.AddNALTypeCount(NALType(_sets.encoding, set->front()));
    }
    _context.listener.InitializeOpenSource(_sets);
}

void OutputSetup::LogMissingSets() {
    const RTPDescription& description = _context.description;
    RTPListener& listener = _context.listener;
    if (IsH265() && _sets.vPS.empty()) {
        listener.AddLog("Unable to obtain VPS from sprop_vps.  sprop_vps: " + description.sprop_vps);
    }
    // A missing PPS is reported only when there is an SPS; without one, the SPS entry stands for
    // both.
    if (_sets.sPS.empty()) {
        listener.AddLog(IsH265() ? QString("Unable to obtain SPS from sprop_sps.  sprop_sps: " + description.sprop_sps)
                                 : QString("Unable to obtain SPS from sprop_parameter_sets.  Sprop_parameter_sets: " +
                                           description.Sprop_parameter_sets));
    } else if (_sets.pPS.empty()) {
        listener.AddLog(IsH265() ? QString("Unable to obtain PPS from sprop_pps.  sprop_pps: " + description.sprop_pps)
                                 : QString("Obtained SPS, but no PPS. "));
    }
}

void OutputSetup::Presetup(std::uint64_t ulStreamTime) {
    DecodeDescribedSets();
    // _bH264Presetup stays false here, so Advance comes back once the stream has brought its sets
    // or the raised limit is reached.
    if (_sets.sPS.empty()) return;

    const std::vector<VideoSample> samples = _sets.ToSamples(ulStreamTime);
    if (!IsH265()) {
        for (const VideoSample& sample : samples) _context.counter.AddNALTypeCount(sample->byteNALType);
        LogMissingSets();
    }
    _bH264Presetup = true;
    _iQueuedSamples += std::ssize(samples);
    _context.listener.QueueParameterSets(samples);
}

void OutputSetup::DecodeDescribedSets() {
    // Both ways of starting lead here, and Presetup may do so repeatedly, but the texts are
    // decoded and their faults logged only once.
    if (std::exchange(_bDescribedSetsDecoded, true)) return;
    const RTPDescription& description = _context.description;
    // Kept for comparison, so that the listener is told only if the description added something to
    // what the stream had already brought.
    const ParameterSets before = _sets;
    // Any number of sets may be named, in any order (RFC 6184 section 8.1, RFC 7798 section 7.1), and some cameras
    // name those of another codec. So each is taken for its own type, and the first SPS and VPS count.
    const QString sTexts = IsH265() ? QStringList{description.sprop_vps, description.sprop_sps, description.sprop_pps,
                                                  description.Sprop_parameter_sets}
                                          .join(',')
                                    : description.Sprop_parameter_sets;
    // Properties that are empty leave empty parts after the join, as in ",A,B,", and these are
    // skipped.
    for (const QString& sText : sTexts.split(',', Qt::SkipEmptyParts)) TakeDescribedSet(sText.trimmed());
    // The stream's own sets are then awaited, as for a description that names none.
    if (_sets.sPS.empty()) _iInitializationSizeMax = std::max(_iInitializationSizeMax, kSizeMaxWithoutSets);
    if (_sets != before) _context.listener.OnParameterSets(_sets);
}

void OutputSetup::TakeDescribedSet(const QString& sBase64) {
    std::vector<std::uint8_t> unit;
    // Decode also returns true for an empty text and then leaves `unit` empty, so both have to be
    // checked before the first byte is read.
    if (!Decode(sBase64, unit) || unit.empty()) return;
    const std::uint8_t byteNALType = NALType(_sets.encoding, unit.front());
    std::vector<std::uint8_t>* set = SetOfType(byteNALType);
    if (!set) {
        return _context.listener.AddLog(
            QString("A parameter set of the description is of NAL type %1, and not used: ").arg(byteNALType) + sBase64);
    }
    // A further PPS is kept if it differs from the first and from those already listed, even when
    // the first came from the stream.
    if (set == &_sets.pPS && !set->empty()) {
        // A camera may keep one PPS for some pictures and another for the rest.
        if (unit != *set && std::ranges::find(_sets.furtherPPS, unit) == _sets.furtherPPS.end()) {
            _sets.furtherPPS.push_back(std::move(unit));
        }
        return;
    }
    if (!set->empty()) return;
    if (set == &_sets.sPS) {
        try {
            // The SPS is parsed on a temporary, for the exception alone. One that fails never
            // enters _sets, so the place stays free for a later one in the description or the
            // stream.
            ParameterSets{.encoding = _sets.encoding, .sPS = unit}.GetPictureSize();
        } catch (const std::exception& ex) {
            return _context.listener.AddLog(
                "The SPS of the description does not parse, and is not used: " + MessageOf(ex) + ". " + sBase64);
        }
    }
    *set = std::move(unit);
}

// The result points into _sets. Callers write through it, and compare it with the members'
// addresses to tell which set they have.
std::vector<std::uint8_t>* OutputSetup::SetOfType(std::uint8_t byteNALType) {
    if (IsH265() && byteNALType == H265::NAL_VPS) return &_sets.vPS;
    if (byteNALType == (IsH265() ? H265::NAL_SPS : H264::NAL_SPS)) return &_sets.sPS;
    if (byteNALType == (IsH265() ? H265::NAL_PPS : H264::NAL_PPS)) return &_sets.pPS;
    return nullptr;
}

bool OutputSetup::Decode(const QString& sBase64, std::vector<std::uint8_t>& set) {
    if (sBase64.isEmpty()) return true;
    // With this option a stray character makes the decoding fail instead of being skipped, which
    // would yield altered bytes.
    const auto result =
        QByteArray::fromBase64Encoding(sBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        _context.listener.AddLog("A parameter set is not valid Base64: " + sBase64);
        return false;
    }
    // Some cameras encode the start code with the set.
    const auto unit = NVTUtility::RemoveStartCode(AsBytes(result.decoded));
    // Copied, because `unit` is a view of the decoded bytes, which end with this function.
    set.assign(unit.begin(), unit.end());
    return true;
}

void OutputSetup::Capture(std::span<const std::uint8_t> unit) {
    std::vector<std::uint8_t>* set = SetOfType(NALType(_sets.encoding, unit.front()));
    // Only an empty place is filled, so a set that the stream repeats or changes later is not
    // taken over here. The check also keeps repeats from being logged and announced.
    if (!set || !set->empty()) return;

    set->assign(unit.begin(), unit.end());
    RTPListener& listener = _context.listener;
    if (!IsH265()) {
        listener.AddLog(set == &_sets.sPS
                            ? QString("SPS has been set in AppendNALData(). iDataCount: %1").arg(unit.size() - 1) + NL +
                                  PCLUtility::GetCallingMethodName()
                            : QString("PPS has been set in AppendNALData()."));
    } else if (set != &_sets.pPS) {
        listener.AddLog(QString("Received H.265 %1 unit.  RTP Packets total: %2")
                            .arg(set == &_sets.vPS ? "VPS" : "SPS")
                            .arg(_context.counter.Statistics().iRTPPacketsTotal));
    }
    // Called for each set as it arrives, so the listener may get an incomplete group: with SPS and
    // then PPS, the first call has no PPS yet.
    listener.OnParameterSets(_sets);
}
