/*
 * Turns download requests and results into byte strings with QDataStream and back again. Each kind
 * of message opens with its own magic number, so one cannot be taken for the other. Nothing in the
 * bytes names the fields: an encoder and its decoder agree only by order and type, and must be
 * changed together. Both decoders give null instead of a half-filled value.
 */
#include "tandle/links/LinkDownloadWire.h"

#include <QDataStream>
#include <QIODevice>

namespace tandle {

namespace {

constexpr quint32 answerMagic = 0x544c4631;  // "TLF1"
constexpr quint32 requestMagic = 0x544c5231; // "TLR1"
// Pinned on both sides, since QDataStream's layout of a type can differ between stream versions.
constexpr auto streamVersion = QDataStream::Qt_6_4;

} // namespace

QByteArray LinkDownloadWire::encodeRequest(const Arguments& arguments) {
    const LinkDownloadRequest& request = arguments.request;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    // The deadline goes out as a fixed 64-bit count of milliseconds, matching the qint64 that
    // decodeRequest reads.
    out << requestMagic << request.url.toEncoded() << request.maxBytes << request.keepTruncated
        << qint64(request.deadline.count()) << arguments.allowLoopback
        << arguments.resolveOverrides;
    return bytes;
}

std::optional<LinkDownloadWire::Arguments>
LinkDownloadWire::decodeRequest(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 magic = 0;
    QByteArray url;
    qint64 deadline = 0;
    Arguments arguments;
    LinkDownloadRequest& request = arguments.request;
    in >> magic >> url >> request.maxBytes >> request.keepTruncated >> deadline >>
        arguments.allowLoopback >> arguments.resolveOverrides;
    // A short input shows in the status and trailing bytes in atEnd(). A byte cap of zero passes,
    // a deadline of zero does not.
    if (in.status() != QDataStream::Ok || magic != requestMagic || !in.atEnd() ||
        request.maxBytes < 0 || deadline <= 0)
        return std::nullopt;
    // A link that is no valid address passes: the address policy refuses it with its reason.
    request.url = QUrl::fromEncoded(url);
    request.deadline = std::chrono::milliseconds(deadline);
    return arguments;
}

// The fields, then the body's length and the body itself, raw: the program takes the body out
// of the answer in place, without a second copy of up to megabytes.
QByteArray LinkDownloadWire::encode(const LinkDownloadResult& result) {
    QByteArray answer;
    QDataStream stream(&answer, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << answerMagic << result.ok << qint32(result.failure.kind) << result.failure.description
           << result.finalUrl.toEncoded() << result.contentType << qint64(result.body.size());
    // Has to follow the last write to the stream, whose position stays at the end of the header: a
    // later write through it would land on the body.
    answer.append(result.body);
    return answer;
}

std::optional<LinkDownloadResult> LinkDownloadWire::decode(QByteArray answer) {
    quint32 magic = 0;
    qint32 kind = 0;
    QByteArray finalUrl;
    qint64 bodySize = -1;
    qint64 bodyStart = 0;
    LinkDownloadResult result;
    {
        // The stream reads a shared copy of `answer`. The block ends it before remove() below,
        // which would otherwise have to detach and copy the whole body.
        QDataStream stream(answer);
        stream.setVersion(streamVersion);
        stream >> magic >> result.ok >> kind >> result.failure.description >> finalUrl >>
            result.contentType >> bodySize;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        bodyStart = stream.device()->pos();
    }
    // With a header of 90 bytes, an answer of 1090 must announce a body of exactly 1000. The kind
    // is checked before the cast to the enum, for successful results too.
    if (magic != answerMagic || bodySize != answer.size() - bodyStart ||
        (kind != qint32(LinkFetchFailure::Kind::definite) &&
         kind != qint32(LinkFetchFailure::Kind::passing)))
        return std::nullopt;
    result.failure.kind = LinkFetchFailure::Kind(kind);
    result.finalUrl = QUrl::fromEncoded(finalUrl);
    answer.remove(0, bodyStart);
    result.body = std::move(answer);
    return result;
}

} // namespace tandle
