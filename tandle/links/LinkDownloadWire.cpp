#include "tandle/links/LinkDownloadWire.h"

#include <QDataStream>
#include <QIODevice>

namespace tandle {

namespace {

constexpr quint32 answerMagic = 0x544c4631;  // "TLF1"
constexpr quint32 requestMagic = 0x544c5231; // "TLR1"
constexpr auto streamVersion = QDataStream::Qt_6_4;

const QString allowLoopbackOption = QStringLiteral("--allow-loopback");
const QString resolveOption = QStringLiteral("--resolve");

} // namespace

QByteArray LinkDownloadWire::encodeRequest(const Arguments& request) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << requestMagic << arguments(request);
    return bytes;
}

std::optional<LinkDownloadWire::Arguments>
LinkDownloadWire::decodeRequest(const QByteArray& request) {
    QDataStream in(request);
    in.setVersion(streamVersion);
    quint32 magic = 0;
    QStringList list;
    in >> magic >> list;
    if (in.status() != QDataStream::Ok || magic != requestMagic || !in.atEnd())
        return std::nullopt;
    return parseArguments(list);
}

// URL, byte cap, keep-truncated flag and deadline in that order, then the options: a link
// can never be taken for an option.
QStringList LinkDownloadWire::arguments(const Arguments& arguments) {
    const LinkDownloadRequest& request = arguments.request;
    QStringList list{QString::fromLatin1(request.url.toEncoded()),
                     QString::number(request.maxBytes),
                     request.keepTruncated ? QStringLiteral("1") : QStringLiteral("0"),
                     QString::number(request.deadline.count())};
    if (arguments.allowLoopback)
        list << allowLoopbackOption;
    for (const QString& entry : arguments.resolveOverrides)
        list << resolveOption << entry;
    return list;
}

std::optional<LinkDownloadWire::Arguments>
LinkDownloadWire::parseArguments(const QStringList& list) {
    if (list.size() < 4)
        return std::nullopt;
    Arguments parsed;
    LinkDownloadRequest& request = parsed.request;
    request.url = QUrl::fromEncoded(list[0].toLatin1());
    bool bytesOk = false;
    bool deadlineOk = false;
    request.maxBytes = list[1].toLongLong(&bytesOk);
    request.deadline = std::chrono::milliseconds(list[3].toLongLong(&deadlineOk));
    // A link that is no valid address passes: the address policy refuses it with its reason.
    if (!bytesOk || request.maxBytes < 0 || !deadlineOk || request.deadline.count() <= 0 ||
        (list[2] != u"0" && list[2] != u"1"))
        return std::nullopt;
    request.keepTruncated = list[2] == u"1";
    for (qsizetype i = 4; i < list.size(); ++i) {
        if (list[i] == allowLoopbackOption)
            parsed.allowLoopback = true;
        else if (list[i] == resolveOption && i + 1 < list.size())
            parsed.resolveOverrides << list[++i];
        else
            return std::nullopt;
    }
    return parsed;
}

// The fields, then the body's length and the body itself, raw: the program takes the body out
// of the answer in place, without a second copy of up to megabytes.
QByteArray LinkDownloadWire::encode(const LinkDownloadResult& result) {
    QByteArray answer;
    QDataStream stream(&answer, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << answerMagic << result.ok << qint32(result.failure.kind) << result.failure.description
           << result.finalUrl.toEncoded() << result.contentType << qint64(result.body.size());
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
        QDataStream stream(answer);
        stream.setVersion(streamVersion);
        stream >> magic >> result.ok >> kind >> result.failure.description >> finalUrl >>
            result.contentType >> bodySize;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        bodyStart = stream.device()->pos();
    }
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
