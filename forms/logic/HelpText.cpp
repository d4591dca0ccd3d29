#include "forms/logic/HelpText.h"

#include <QRegularExpression>

#include <algorithm>

namespace kvl {

QString HelpFileName(const QString& formFile)
{
    // The first "." of the file-name part, as for every companion file: a
    // dot in a directory name must not send the help file elsewhere.
    const qsizetype slash =
        std::max(formFile.lastIndexOf(QLatin1Char('/')), formFile.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = formFile.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? formFile : formFile.left(dot)) + QStringLiteral(".HLP");
}

QString HelpTopicText(const QString& text, int n)
{
    const QString notAvailable = QStringLiteral("Help is not available for this topic");
    const QString key = QString::number(n);
    const QLatin1String topic(".TOPIC");
    const qsizetype first = text.indexOf(topic, 0, Qt::CaseInsensitive);
    if (first < 0)
        return notAvailable;
    // The first "=" after the first topic line that the number follows; only
    // as many characters as the number has are compared.
    qsizetype at = first + topic.size();
    qsizetype eq = -1;
    while ((at = text.indexOf(QLatin1Char('='), at)) >= 0) {
        if (QStringView(text).mid(at + 1, key.size()).compare(key, Qt::CaseInsensitive) == 0) {
            eq = at;
            break;
        }
        ++at;
    }
    if (eq < 0)
        return notAvailable;
    // Help files come with CR LF or with LF line ends.
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")),
                                           eq + 1 + key.size());
    if (lineEnd < 0)
        return QString();
    qsizetype start = lineEnd + 1;
    if (text[lineEnd] == QLatin1Char('\r') && start < text.size()
        && text[start] == QLatin1Char('\n'))
        ++start;
    qsizetype end = text.indexOf(topic, start, Qt::CaseInsensitive);
    if (end < 0)
        end = text.size();

    QString out;
    out.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text[i];
        // A line end is CR LF, or an LF on its own in a file with LF ends.
        const bool crlf =
            c == QLatin1Char('\r') && i + 1 < end && text[i + 1] == QLatin1Char('\n');
        if (crlf || c == QLatin1Char('\n')) {
            const qsizetype next = i + (crlf ? 2 : 1);
            const QChar after = next < end ? text[next] : QChar();
            if (after == QLatin1Char(' ') || after == QLatin1Char('\r')
                || after == QLatin1Char('\n'))
                out += QLatin1Char('\n');
            else
                out += QLatin1Char(' ');
            i = next - 1;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kvl
