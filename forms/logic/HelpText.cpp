#include "forms/logic/HelpText.h"

namespace kvl {

QString HelpFileName(const QString& formFile)
{
    const qsizetype dot = formFile.indexOf(QLatin1Char('.'));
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
    const qsizetype cr = text.indexOf(QLatin1Char('\r'), eq + 1 + key.size());
    if (cr < 0)
        return QString();
    qsizetype start = cr + 1;
    if (start < text.size() && text[start] == QLatin1Char('\n'))
        ++start;
    qsizetype end = text.indexOf(topic, start, Qt::CaseInsensitive);
    if (end < 0)
        end = text.size();

    QString out;
    out.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < end && text[i + 1] == QLatin1Char('\n')) {
            const QChar after = i + 2 < end ? text[i + 2] : QChar();
            if (after == QLatin1Char(' ') || after == QLatin1Char('\r'))
                out += QLatin1Char('\n');
            else
                out += QLatin1Char(' ');
            ++i;
        } else if (c != QLatin1Char('\n')) {
            out += c;
        }
    }
    return out;
}

}  // namespace kvl
