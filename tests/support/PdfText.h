#pragma once

// Reads back the PDF files that print jobs write (through the dialog seam's
// print-to-file answer): the text of the whole document, and every word with
// its page and position in points from the page's top left corner, both
// through pdftotext of poppler-utils; and the paths the pages paint, read
// from the pages' own drawing operators.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cmath>

namespace kvltest {

// The document's text in its printed layout, pages split by form feeds;
// empty when the file cannot be read.
inline QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct PdfWord {
    QString text;
    int page = 0;       // 1 for the first page
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// Every word in reading order; empty when the file cannot be read.
inline QList<PdfWord> PdfWords(const QString& path)
{
    QList<PdfWord> words;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path,
                                                QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return words;
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
        "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        PdfWord word;
        word.text = m.captured(5);
        word.text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        word.page = page;
        word.xMin = m.captured(1).toDouble();
        word.yMin = m.captured(2).toDouble();
        word.xMax = m.captured(3).toDouble();
        word.yMax = m.captured(4).toDouble();
        words.append(word);
    }
    return words;
}

// One page drawn at dpi (pdftoppm); a null image when it cannot be drawn.
inline QImage PdfPageImage(const QString& path, int page, int dpi)
{
    const QString base = path + QStringLiteral(".page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                   QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-png"), QStringLiteral("-singlefile"), path, base});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QImage();
    return QImage(base + QStringLiteral(".png"));
}

// How many raster images the document holds (pdfimages); -1 when it cannot
// be read. Pictures printed as vectors hold none.
inline int PdfImageCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    // Two heading lines, then one line per image.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return int(lines.size()) - 2;
}

// A path that a page paints: its rectangles ("re") in points on the PDF's
// own axes (origin bottom left), whether it holds curves, and whether it is
// stroked or filled; a stroke's width in points.
struct PdfPath {
    QList<QRectF> rects;
    bool curves = false;
    bool stroked = false;
    bool filled = false;
    double lineWidth = 0;
};

// Every path that the document's content streams paint, in order; empty
// when the file cannot be read. Reads the compressed content streams that
// Qt's PDF writer makes (font files and images are skipped).
inline QList<PdfPath> PdfPaths(const QString& path)
{
    QList<PdfPath> paths;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return paths;
    const QByteArray pdf = file.readAll();
    static const QRegularExpression streamStart(QStringLiteral("<<([^>]*)>>\\s*stream\\r?\\n"));
    static const QRegularExpression token(QStringLiteral(
        "\\[[^\\]]*\\]|<<|>>|<[^>]*>|\\((?:\\\\.|[^\\\\)])*\\)|/[^\\s/\\[\\]<>()]*"
        "|[-+]?(?:\\d+\\.?\\d*|\\.\\d+)|[A-Za-z'\"]+\\*?|\\S"));
    static const QRegularExpression number(QStringLiteral("^[-+]?(?:\\d+\\.?\\d*|\\.\\d+)$"));
    static const QStringList painting = {QStringLiteral("S"),  QStringLiteral("s"),
                                         QStringLiteral("f"),  QStringLiteral("F"),
                                         QStringLiteral("f*"), QStringLiteral("B"),
                                         QStringLiteral("B*"), QStringLiteral("b"),
                                         QStringLiteral("b*")};
    const QString text = QString::fromLatin1(pdf);
    for (auto it = streamStart.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString dictionary = m.captured(1);
        if (!dictionary.contains(QLatin1String("/FlateDecode"))
            || dictionary.contains(QLatin1String("/Length1"))
            || dictionary.contains(QLatin1String("/Subtype")))
            continue;
        const qsizetype begin = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            continue;
        // qUncompress wants the zlib data behind a size hint.
        const quint32 hint = quint32(end - begin) * 8;
        QByteArray packed;
        for (int shift : {24, 16, 8, 0})
            packed.append(char((hint >> shift) & 0xff));
        packed.append(pdf.mid(begin, end - begin));
        const QString content = QString::fromLatin1(qUncompress(packed));

        struct State {
            QTransform ctm;
            double width = 1;
        };
        QList<State> saved;
        State state;
        QList<double> operands;
        PdfPath current;
        const auto scale = [&] { return std::sqrt(std::abs(state.ctm.determinant())); };
        for (auto t = token.globalMatch(content); t.hasNext();) {
            const QString word = t.next().captured(0);
            if (number.match(word).hasMatch()) {
                operands << word.toDouble();
                continue;
            }
            const qsizetype n = operands.size();
            if (word == QLatin1String("q")) {
                saved << state;
            } else if (word == QLatin1String("Q")) {
                if (!saved.isEmpty())
                    state = saved.takeLast();
            } else if (word == QLatin1String("cm") && n >= 6) {
                state.ctm = QTransform(operands[n - 6], operands[n - 5], operands[n - 4],
                                       operands[n - 3], operands[n - 2], operands[n - 1])
                            * state.ctm;
            } else if (word == QLatin1String("w") && n >= 1) {
                state.width = operands[n - 1];
            } else if (word == QLatin1String("re") && n >= 4) {
                current.rects << state.ctm.mapRect(QRectF(operands[n - 4], operands[n - 3],
                                                          operands[n - 2], operands[n - 1]))
                                     .normalized();
            } else if (word == QLatin1String("c") || word == QLatin1String("v")
                       || word == QLatin1String("y")) {
                current.curves = true;
            } else if (word == QLatin1String("n")) {
                current = PdfPath();
            } else if (painting.contains(word)) {
                current.stroked = !word.startsWith(QLatin1Char('f'))
                                  && !word.startsWith(QLatin1Char('F'));
                current.filled = word != QLatin1String("S") && word != QLatin1String("s");
                current.lineWidth = current.stroked ? state.width * scale() : 0;
                paths << current;
                current = PdfPath();
            }
            operands.clear();
        }
    }
    return paths;
}

}  // namespace kvltest
