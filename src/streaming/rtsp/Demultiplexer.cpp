/*
 * Separates the bytes of one connection into RTP/RTCP packets, which go straight to the listener,
 * and text, which is collected until an answer is complete. Text is parsed before a frame mark is
 * interpreted, since an answer may make the listener assign the channel that follows. An answer is
 * taken in two steps, head and then body, and its head waits in `_unfinished` while body bytes are
 * lacking. An incomplete packet stays in the ring, whereas incomplete text is kept here between
 * calls.
 */
#include "streaming/rtsp/Demultiplexer.h"

#include <QRegularExpression>

namespace {

constexpr std::uint8_t kFrameMark = '$';
constexpr int kFrameHeaderSize = 4;
constexpr int kRTPHeaderSize = 12;

constexpr qsizetype kGarbageMax = 3'000;
constexpr qsizetype kHeadMax = 16'384;
constexpr qsizetype kBodyMax = 131'072;

constexpr QByteArrayView kEmptyLine = "\r\n\r\n";

}  // namespace

void Demultiplexer::ProcessData(CircularByteBuffer& cbbData) {
    while (cbbData.getDataLength() > 0) {
        int iText = cbbData.indexOf(kFrameMark);
        if (iText == 0) {
            // The text so far may be the answer that names the channel of this very frame.
            ProcessText();
            // The channel byte has not come yet; the mark stays in the ring for the next call.
            if (cbbData.getDataLength() < 2) return;
            if (const auto pt = KindOfChannel(cbbData.peek(1))) {
                if (!TakePacket(cbbData, *pt)) return;
                continue;
            }
            // A mark without a known channel is ordinary text. Taking just this one byte lets the
            // search go on behind it.
            iText = 1;
        }
        cbbData.ReadToList(_listTextData, iText < 0 ? cbbData.getDataLength() : iText);
        _bNewText = true;
    }
    ProcessText();
}

std::optional<PackeType> Demultiplexer::KindOfChannel(int iChannel) const {
    // The position in the array is the packet kind. An unset entry is an empty optional and equals
    // no channel number.
    const auto found = std::ranges::find(_channels, std::optional(iChannel));
    if (found == _channels.end()) return std::nullopt;
    return static_cast<PackeType>(found - _channels.begin());
}

bool Demultiplexer::TakePacket(CircularByteBuffer& cbbData, PackeType pt) {
    // The length is big-endian: bytes 5 and 220 mean 1,500, so 1,504 bytes must be held. The
    // 65,536-byte buffer has room for the largest length.
    const int iLength = cbbData.peek(2) * 256 + cbbData.peek(3);
    if (cbbData.getDataLength() < kFrameHeaderSize + iLength) return false;

    cbbData.takeBytes(_abPacket, 0, kFrameHeaderSize);
    cbbData.takeBytes(_abPacket, 0, iLength);
    // A packet with no more than the fixed RTP header is consumed but not handed on.
    if (iLength > kRTPHeaderSize) _listener.OnPacket(pt, std::span(_abPacket).first(iLength));
    return true;
}

void Demultiplexer::ProcessText() {
    // Without new text the outcome would be the same as last time, so the search is spared between
    // packets.
    if (!std::exchange(_bNewText, false)) return;
    // One turn takes one answer, so several that arrived together are handed on in order. A head
    // already taken is not looked for again.
    while ((_unfinished || TakeHead()) && TakeBody()) {
    }
}

bool Demultiplexer::TakeHead() {
    static const QRegularExpression statusLine(R"((RTSP|HTTP)/1\.[01] +(\d{3}))",
                                               QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the match position is also a byte offset into
    // the text.
    const auto match = statusLine.match(QString::fromLatin1(_listTextData));
    if (!match.hasMatch()) {
        DropGarbage();
        return false;
    }
    DropText(match.capturedStart());

    const auto iEnd = _listTextData.indexOf(kEmptyLine);
    if (iEnd < 0) {
        // An overlong head is given up together with its status line; otherwise the text would
        // grow without limit.
        if (_listTextData.size() > kHeadMax) DropGarbage();
        return false;
    }
    const auto iHeadLength = iEnd + kEmptyLine.size();
    _unfinished = RTSPResponse{.bHTTP = match.captured(1).toUpper() == "HTTP",
                               .iStatus = match.captured(2).toInt(),
                               .sHead = QString::fromUtf8(_listTextData.first(iHeadLength))};
    _listTextData.remove(0, iHeadLength);

    // The body of the GET leg's answer is the stream itself, whatever length is declared for it.
    const bool bTunnelAnswer = _unfinished->bHTTP || (!_bGetChannelEstablished && _unfinished->iStatus == 200);
    const int iDeclared = bTunnelAnswer ? 0 : _unfinished->NumberHeader(u"Content-Length").value_or(0);
    // Of a longer body only this much is waited for; the rest is treated as text before the next
    // answer.
    _iBodyLength = std::min<qsizetype>(iDeclared, kBodyMax);
    if (_listTextData.size() < _iBodyLength) {
        _listener.AddLog(QString("Waiting for more data because specified data length %1 > the current captured "
                                 "content length %2")
                             .arg(iDeclared)
                             .arg(_listTextData.size()));
    }
    return true;
}

bool Demultiplexer::TakeBody() {
    if (_listTextData.size() < _iBodyLength) return false;
    FinishAnswer(_iBodyLength);
    return true;
}

void Demultiplexer::GiveUpWaiting() {
    if (!_unfinished) return;
    const bool bBothTracks = _listTextData.contains("m=video") && _listTextData.contains("m=audio");
    if (bBothTracks || _unfinished->iStatus != 200) FinishAnswer(_listTextData.size());
}

void Demultiplexer::FinishAnswer(qsizetype iBodyLength) {
    // The answer leaves the state before the listener is called, so the listener already finds
    // `IsWaitingForBody` false.
    auto response = *std::exchange(_unfinished, std::nullopt);
    response.sBody = QString::fromUtf8(_listTextData.first(iBodyLength));
    _listTextData.remove(0, iBodyLength);

    const auto sText = response.Text();
    if (const auto iSize = sText.toUtf8().size(); iSize > 200) {
        _listener.AddLog(QString("Response (size: %1)\r\nAfter trimming start: %2").arg(iSize).arg(sText.size()));
    }
    _listener.LogText(sText);

    // Without a tunnel the flag is set from the start and answers go to `OnResponse`. With one, a
    // refusal goes there too and leaves the flag unset.
    if (!_bGetChannelEstablished && response.iStatus == 200) {
        _bGetChannelEstablished = true;
        _listener.OnGetChannelEstablished();
    } else {
        _listener.OnResponse(response);
    }
}

void Demultiplexer::DropText(qsizetype iCount) {
    // Lines that look like text may tell why a camera is not understood; media of an unknown channel does not.
    const auto dropped = _listTextData.first(iCount).trimmed();
    if (!dropped.isEmpty() && iCount <= kGarbageMax && !dropped.contains('\0')) {
        _listener.LogText(QString::fromUtf8(dropped));
    }
    _listTextData.remove(0, iCount);
}

void Demultiplexer::DropGarbage() {
    // Whatever ends in an empty line can no longer become the start of an answer. A shorter
    // remainder is kept, as its status line may still be arriving.
    if (const auto iEnd = _listTextData.lastIndexOf(kEmptyLine); iEnd >= 0) DropText(iEnd + kEmptyLine.size());
    if (_listTextData.size() <= kGarbageMax) return;

    _listener.AddLog("Cleared garbage characters: " + QString::number(_listTextData.size()));
    constexpr qsizetype kStatusLineStart = 11;  // "RTSP/1.0 20" may just have begun
    _listTextData = _listTextData.last(kStatusLineStart);
}
