#include "forms/logic/FormWriter.h"

#include "forms/logic/FormFormat.h"
#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace kvl {

namespace {

// Input/output codes of the messages.
constexpr int FileNotFoundCode = 2;
constexpr int PathNotFoundCode = 3;
constexpr int AccessDeniedCode = 5;

const QString Hidden = QString::fromLatin1(HiddenMark);
const QString Checked = QString::fromLatin1(CheckedMark);

bool ClosesGroup(const QString& line)
{
    return line.startsWith(QLatin1String("*|]")) || line.startsWith(QLatin1String("*|)"));
}

// The radio button caption of a line: the text between its first and
// second "|"; false without a second "|".
bool ButtonCaption(const QString& line, QString& caption)
{
    const qsizetype first = line.indexOf(QLatin1Char('|'));
    if (first < 0)
        return false;
    const qsizetype second = line.indexOf(QLatin1Char('|'), first + 1);
    if (second < 0)
        return false;
    caption = line.mid(first + 1, second - first - 1);
    return true;
}

// The name part of a statement as written: everything before the first "=".
QString NamePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString AbsoluteResolved(const QString& path)
{
    return QFileInfo(resolvePath(path)).absoluteFilePath();
}

}  // namespace

QString AssignFileText(const QString& fileName)
{
    if (fileName.contains(QLatin1Char(' ')) && !fileName.startsWith(QLatin1Char('"')))
        return QLatin1Char('"') + fileName + QLatin1Char('"');
    return fileName;
}

QString RebuiltLine(const TWriterItem& item, const QString& lineAsRead)
{
    switch (item.Kind) {
    case fkText: {
        if (!item.HasValueBox)
            return lineAsRead;
        // "*|*" label "|" value ["|" help ...]: the label and the help part
        // stay as written, the value is the box's text.
        const QString body = lineAsRead.mid(3);
        const qsizetype bar = body.indexOf(QLatin1Char('|'));
        const QString label = bar < 0 ? body : body.left(bar);
        QString line = QStringLiteral("*|*") + label + QLatin1Char('|') + item.BoxText;
        if (bar >= 0) {
            const qsizetype help = body.indexOf(QLatin1Char('|'), bar + 1);
            if (help >= 0)
                line += body.mid(help);
        }
        return line;
    }
    case fkValue:
        return NamePart(lineAsRead) + QStringLiteral("= ") +
               FormatReal(TRealFormat{false, 13}, item.Number);
    case fkList:
        if (item.IsAssign) {
            return lineAsRead.left(6) + QLatin1Char(' ') + AssignFileText(item.CurrentValue) +
                   QLatin1Char(' ') + QString::number(item.UnitNumber);
        }
        return NamePart(lineAsRead) + QStringLiteral("= ") + item.CurrentValue;
    case fkFile:
        return lineAsRead.left(6) + QLatin1Char(' ') + AssignFileText(item.FileName) +
               QLatin1Char(' ') + QString::number(item.UnitNumber);
    default:
        return lineAsRead;
    }
}

QStringList WriteFormLines(const QStringList& source, const QList<TWriterItem>& items)
{
    QStringList out;
    out.reserve(source.size());
    // Each item is written by its own line: the first item (in list order)
    // that names a line takes it. An item whose line is taken by another or
    // lies before an earlier item's line then costs nothing but itself.
    QHash<int, qsizetype> owner;
    owner.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!owner.contains(items[i].DeckLineNo))
            owner.insert(items[i].DeckLineNo, i);
    int lineNo = 0;
    bool groupVisible = true;
    bool radio = false;
    const TWriterItem* radioGroup = nullptr;

    for (QString line : source) {
        if (line.startsWith(Hidden))
            line.remove(0, 3);
        ++lineNo;
        const QString asRead = line;
        bool ordinary = true;

        const auto found = owner.constFind(lineNo);
        if (found != owner.constEnd()) {
            const TWriterItem& item = items[*found];
            if (!item.InGroup)
                groupVisible = true;
            switch (item.Kind) {
            case fkText:
            case fkValue:
            case fkList:
            case fkFile: {
                const bool marked = item.InGroup && !groupVisible
                                    && (item.Kind != fkText || item.HasValueBox);
                out.append((marked ? Hidden : QString()) + RebuiltLine(item, line));
                ordinary = false;
                break;
            }
            case fkGroup:
                groupVisible = item.Visible;
                break;
            case fkRadioGroup:
                radio = true;
                radioGroup = &item;
                break;
            default:
                break;
            }
        }

        if (ordinary) {
            const qsizetype mark = line.indexOf(Checked);
            if (mark >= 0)
                line.truncate(mark);
            QString caption;
            if (radio && radioGroup && ButtonCaption(line, caption)) {
                for (const TWriterButton& button : radioGroup->Buttons) {
                    if (button.Chosen && button.Caption == caption)
                        line += Checked;
                }
            }
            out.append(groupVisible ? line : Hidden + line);
        }

        if (ClosesGroup(asRead)) {
            groupVisible = true;
            radio = false;
        }
    }
    // An empty file still goes through the step once.
    if (source.isEmpty())
        out.append(QString());
    return out;
}

QString BackupFileName(const QString& formFile)
{
    const qsizetype slash =
        std::max(formFile.lastIndexOf(QLatin1Char('/')), formFile.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = formFile.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? formFile : formFile.left(dot)) + QStringLiteral(".BAK");
}

bool WriteFormFile(const QString& formFile, const QString& target, bool decodeSource,
                   const QList<TWriterItem>& items, QString& message,
                   const QStringList* sourceLines, bool asItStands)
{
    const bool ownFile =
        AbsoluteResolved(target).compare(AbsoluteResolved(formFile), Qt::CaseInsensitive) == 0;
    QString source = formFile;
    if (ownFile && isFile(formFile)) {
        const QString backup = BackupFileName(formFile);
        // A form file that is its own backup (an extension of .BAK) is read
        // as it is: erasing the backup would erase the form.
        const bool selfBackup = AbsoluteResolved(backup).compare(AbsoluteResolved(formFile),
                                                                 Qt::CaseInsensitive) == 0;
        if (!selfBackup) {
            const QString backupPath = resolvePath(backup);
            const QFileInfo backupInfo(backupPath);
            if (backupInfo.exists() && !backupInfo.isFile()) {
                message = ErrorNumberText(AccessDeniedCode) + QStringLiteral(".  Could not erase ") +
                          backup + QStringLiteral(".  Please save with a different filename.");
                return false;
            }
            // The backup is replaced whole or not at all: an older backup
            // stays until the new copy is complete on the disk.
            QFile form(resolvePath(formFile));
            if (!form.open(QIODevice::ReadOnly) || !saveFileAtomically(backupPath, form.readAll())) {
                message = QStringLiteral("Unable to rename ") + formFile + QStringLiteral(" to ") +
                          backup;
                return false;
            }
            source = backup;
        }
    }

    QStringList lines;
    if (sourceLines) {
        lines = *sourceLines;
    } else {
        QList<QByteArray> bytes;
        if (!readShortStringLines(source, bytes)) {
            message = ErrorNumberText(isFile(source) ? AccessDeniedCode : FileNotFoundCode);
            return false;
        }
        lines.reserve(bytes.size());
        for (const QByteArray& raw : bytes) {
            const QString line = fromLatin1Bytes(raw);
            lines.append(decodeSource ? DecodeLine(line, true) : line);
        }
    }

    const QStringList written = asItStands ? lines : WriteFormLines(lines, items);
    const bool encode = IsEncodedFormName(target);
    QList<QByteArray> outBytes;
    outBytes.reserve(written.size());
    for (int i = 0; i < written.size(); ++i) {
        QByteArray raw;
        if (!toLatin1Checked(encode ? EncodeLine(written[i], true) : written[i], raw)) {
            message = QStringLiteral("Line ") + QString::number(i + 1) +
                      QStringLiteral(" holds a character that a text file cannot hold.");
            return false;
        }
        outBytes.append(raw);
    }
    if (!writeTextLines(target, outBytes)) {
        const QString dir = QFileInfo(resolvePath(target)).absolutePath();
        message = ErrorNumberText(QDir(dir).exists() ? AccessDeniedCode : PathNotFoundCode);
        return false;
    }
    return true;
}

}  // namespace kvl
