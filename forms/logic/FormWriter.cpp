/*
 * Turns a form's items back into the lines of its file and saves them. WriterItemOf copies the
 * fields that writing needs from each form item. WriteFormLines walks the lines as read, in order,
 * and rebuilds every line owned by a changed value item through RebuiltLine. Along the way it
 * carries group visibility from line to line, marking the lines of hidden groups with the hidden
 * mark and the lines of chosen radio buttons with the checked mark. WriteFormFile checks the
 * target, compares the disk against the stamp of the last read or write, keeps a backup, encodes
 * the lines when the name asks for it and saves atomically. It returns the new stamp and lines,
 * which the next save compares against.
 */
#include "forms/logic/FormWriter.h"

#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace kvl {

namespace {

// Input/output codes of the messages.
constexpr int AccessDeniedCode = 5;

// A line read with this prefix loses its first three characters before it is matched. The prefix
// is put back on every line that lies in a hidden group.
const QString Hidden = QString::fromLatin1(HiddenMark);
// Any old mark, and what follows it, is cut from an ordinary line. The mark is added again only
// where a chosen radio button's caption matches.
const QString Checked = QString::fromLatin1(CheckedMark);

// Only "]" and ")" closes reset the write loop's group and radio state. Check-group closes are
// caught through buttonGroupClose instead.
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
    // For example, "*|Fast|help" has its first bar at 1 and its second at 6, giving the caption
    // "Fast".
    caption = line.mid(first + 1, second - first - 1);
    return true;
}

// Resolving before making the path absolute lets two spellings of one file compare equal.
QString AbsoluteResolved(const QString& path)
{
    return QFileInfo(resolvePath(path)).absoluteFilePath();
}

}  // namespace

// A name that already starts with a quote is left alone. "my file.dat" becomes "\"my file.dat\"",
// and "a.dat" stays as it is.
QString AssignFileText(const QString& fileName)
{
    if (fileName.contains(QLatin1Char(' ')) && !fileName.startsWith(QLatin1Char('"')))
        return QLatin1Char('"') + fileName + QLatin1Char('"');
    return fileName;
}

// Only the fields of the item's own kind are filled; the rest keep their defaults. Value items
// take their number through DeckNumber.
TWriterItem WriterItemOf(const TFormItem& item)
{
    TWriterItem w;
    w.Kind = item.Kind;
    w.DeckLineNo = item.DeckLineNo;
    w.InGroup = item.InGroup;
    w.Changed = item.Changed;
    switch (item.Kind) {
    case fkText:
        w.HasValueBox = item.HasValue;
        w.BoxText = item.BoxText;
        break;
    case fkValue:
        w.Number = DeckNumber(item);
        break;
    case fkList:
        w.IsAssign = item.IsAssign;
        w.UnitNumber = item.UnitNumber;
        w.CurrentValue = item.CurrentValue;
        break;
    case fkFile:
        w.FileName = item.FileName;
        w.UnitNumber = item.UnitNumber;
        break;
    case fkGroup:
    case fkCheckGroup:
        w.Visible = item.Visible;
        break;
    case fkRadioGroup:
        w.Visible = item.Visible;
        for (const TGroupButton& button : item.Buttons)
            w.Buttons.append({button.Caption, button.On});
        break;
    default:
        break;
    }
    return w;
}

QString ReplaceAssignFile(const QString& line, const QString& fileName)
{
    // The file name is sought after the line's first six characters, past any spaces. A quoted
    // name runs to its closing quote, or to the line's end if there is none; an unquoted name runs
    // to the next space.
    qsizetype start = 6;
    while (start < line.size() && line[start] == QLatin1Char(' '))
        ++start;
    qsizetype end = start;
    if (end < line.size() && line[end] == QLatin1Char('"')) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), end + 1);
        end = close < 0 ? line.size() : close + 1;
    } else {
        while (end < line.size() && line[end] != QLatin1Char(' '))
            ++end;
    }
    // With no space after position 6, one space is inserted so the name does not join what
    // precedes it. For example, "abcdef  a.dat 5" with the name "b c" gives start 8 and end 13, so
    // the result is "abcdef  \"b c\" 5".
    const QString gap = start == 6 ? QStringLiteral(" ") : QString();
    return line.left(start) + gap + AssignFileText(fileName) + line.mid(end);
}

QString RebuiltLine(const TWriterItem& item, const QString& lineAsRead)
{
    // A value the user left as it was keeps its line, byte for byte.
    if (!item.Changed)
        return lineAsRead;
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
        return ReplaceValueToken(lineAsRead, FormatReal(TRealFormat{false, 13}, item.Number));
    // An assigned list writes its choice as a file name; any other list replaces the value token.
    case fkList:
        if (item.IsAssign)
            return ReplaceAssignFile(lineAsRead, item.CurrentValue);
        return ReplaceValueToken(lineAsRead, item.CurrentValue);
    case fkFile:
        return ReplaceAssignFile(lineAsRead, item.FileName);
    default:
        return lineAsRead;
    }
}

QStringList WriteFormLines(const QStringList& source, const QList<TWriterItem>& items)
{
    QStringList out;
    out.reserve(source.size());
    // The items of each line. Several markup lines may annotate one
    // statement: its line is written by the first of them that changed.
    QHash<int, QList<qsizetype>> owners;
    owners.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        owners[items[i].DeckLineNo].append(i);
    int lineNo = 0;
    bool groupVisible = true;
    bool radio = false;
    const TWriterItem* radioGroup = nullptr;
    // A hidden check-box or radio group: its lines are marked up to its close.
    bool buttonGroupHidden = false;
    QChar buttonGroupClose;

    // Each line is taken by value, so stripping and truncating leave the source untouched.
    for (QString line : source) {
        if (line.startsWith(Hidden))
            line.remove(0, 3);
        ++lineNo;
        const QString asRead = line;
        bool ordinary = true;

        const auto found = owners.constFind(lineNo);
        if (found != owners.constEnd()) {
            // The first item of the line is the default. The first changed item of a kind at or
            // before fkFile takes its place, so its value is the one written.
            const TWriterItem* item = &items[found->first()];
            for (qsizetype i : *found) {
                if (items[i].Kind <= fkFile && items[i].Changed) {
                    item = &items[i];
                    break;
                }
            }
            // An item outside any group ends the hidden state of a plain group.
            if (!item->InGroup)
                groupVisible = true;
            switch (item->Kind) {
            case fkText:
            case fkValue:
            case fkList:
            case fkFile: {
                // Text lines without a value box are never marked; every other value line is
                // marked inside a hidden plain group or a hidden button group.
                const bool marked = ((item->InGroup && !groupVisible) || buttonGroupHidden)
                                    && (item->Kind != fkText || item->HasValueBox);
                out.append((marked ? Hidden : QString()) + RebuiltLine(*item, line));
                ordinary = false;
                break;
            }
            // Since groupVisible is set before the ordinary write below, the head line of a hidden
            // group is marked too.
            case fkGroup:
                groupVisible = item->Visible;
                break;
            // The radio group is kept so its button lines can be matched to the chosen captions;
            // the fallthrough sets the hidden state and the close character expected.
            case fkRadioGroup:
                radio = true;
                radioGroup = item;
                [[fallthrough]];
            case fkCheckGroup:
                buttonGroupHidden = !item->Visible;
                buttonGroupClose = item->Kind == fkRadioGroup ? QLatin1Char(')')
                                                              : QLatin1Char('}');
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
            // The radio state lasts until a "]" or ")" close, so every ordinary line up to there
            // is tested as a button caption.
            if (radio && radioGroup && ButtonCaption(line, caption)) {
                for (const TWriterButton& button : radioGroup->Buttons) {
                    if (button.Chosen && button.Caption == caption)
                        line += Checked;
                }
            }
            out.append(groupVisible && !buttonGroupHidden ? line : Hidden + line);
        }

        // Both resets come after the close line is written, so the close line keeps the mark of
        // its group.
        if (ClosesGroup(asRead)) {
            groupVisible = true;
            radio = false;
        }
        // A hidden button group ends at "*|" followed by its own close character, which is tested
        // after that line is written marked.
        if (buttonGroupHidden && asRead.size() > 2 && asRead.startsWith(QLatin1String("*|"))
            && asRead[2] == buttonGroupClose)
            buttonGroupHidden = false;
    }
    // An empty file still goes through the step once.
    if (source.isEmpty())
        out.append(QString());
    return out;
}

QString BackupFileName(const QString& formFile)
{
    // The base name is cut at its first dot after the last slash or backslash. "dir/a.b.frm" gives
    // "dir/a.BAK", and "dir.x/form" gives "dir.x/form.BAK".
    const qsizetype slash =
        std::max(formFile.lastIndexOf(QLatin1Char('/')), formFile.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = formFile.indexOf(QLatin1Char('.'), slash + 1);
    return (dot < 0 ? formFile : formFile.left(dot)) + QStringLiteral(".BAK");
}

QByteArray ContentStamp(const QByteArray& bytes)
{
    // This is a SHA-1 of the exact bytes, compared with TWriteRequest::Stamp before a save to the
    // form's own file.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

TWriteResult WriteFormFile(const TWriteRequest& request)
{
    // The steps run in order, and each failure returns at once with only Message set. Ok is set
    // only after the file is saved.
    TWriteResult result;
    const QString& formFile = request.FormFile;
    const QString& target = request.Target;
    const QString targetPath = resolvePath(target);
    if (existsButNotRegular(targetPath)) {
        result.Message = notRegularFileText(target);
        return result;
    }
    // A save writes exactly the name it is given: another spelling of the
    // form's name is another file, which needs no backup of the form.
    const bool ownFile =
        QFileInfo(target).absoluteFilePath() == QFileInfo(formFile).absoluteFilePath();
    // Only a save to the form's own name is checked against the disk. A missing or unreadable file
    // counts as changed.
    if (ownFile && request.CheckDisk) {
        // The file must still be what the form read or last wrote: lines
        // inserted by another program would take the values meant for
        // other lines, and another window's save would be undone.
        QByteArray bytes;
        const bool readable = isFile(formFile) && readWholeFile(formFile, bytes);
        if (!readable || ContentStamp(bytes) != request.Stamp) {
            result.Message = formFile + QStringLiteral(" was changed by another program since it "
                                                       "was opened. Use Save As to keep your "
                                                       "entries.");
            result.ChangedOnDisk = true;
            return result;
        }
    }
    if (ownFile && isFile(formFile)) {
        const QString backup = BackupFileName(formFile);
        // A form file that is its own backup (an extension of .BAK) is read
        // as it is: erasing the backup would erase the form.
        const bool selfBackup = AbsoluteResolved(backup).compare(AbsoluteResolved(formFile),
                                                                 Qt::CaseInsensitive) == 0;
        if (!selfBackup) {
            const QString backupPath = resolvePath(backup);
            if (existsButNotRegular(backupPath)) {
                result.Message = ErrorNumberText(AccessDeniedCode)
                                 + QStringLiteral(".  Could not erase ") + backup
                                 + QStringLiteral(".  Please save with a different filename.");
                return result;
            }
            // The backup is replaced whole or not at all: an older backup
            // stays until the new copy is complete on the disk.
            QByteArray form;
            if (!readWholeFile(formFile, form) || !saveFileAtomically(backupPath, form)) {
                result.Message = QStringLiteral("Unable to rename ") + formFile
                                 + QStringLiteral(" to ") + backup;
                return result;
            }
        }
    }

    // AsItStands writes the source lines exactly as given, without rebuilding values or marks.
    const QStringList written =
        request.AsItStands ? request.Source : WriteFormLines(request.Source, request.Items);
    // Encoding follows the target's name, so Save As under another extension changes whether the
    // lines are encoded.
    const bool encode = IsEncodedFormName(target);
    QList<QByteArray> outBytes;
    outBytes.reserve(written.size());
    for (int i = 0; i < written.size(); ++i) {
        QByteArray raw;
        // A character outside Latin-1 stops the save before anything is written; the message gives
        // the 1-based line number.
        if (!toLatin1Checked(encode ? EncodeLine(written[i], true) : written[i], raw)) {
            result.Message = QStringLiteral("Line ") + QString::number(i + 1)
                             + QStringLiteral(" holds a character that a text file cannot hold.");
            return result;
        }
        outBytes.append(raw);
    }
    const QByteArray bytes = joinLines(outBytes);
    QString reason;
    if (!saveFileAtomically(target, bytes, &reason)) {
        const QString dir = QFileInfo(targetPath).absolutePath();
        // A missing directory replaces whatever reason the save gave.
        if (!QDir(dir).exists())
            reason = QStringLiteral("the directory ") + dir + QStringLiteral(" does not exist");
        result.Message = target + QStringLiteral(" could not be written: ")
                         + (reason.isEmpty() ? QStringLiteral("the file could not be written")
                                             : reason)
                         + QLatin1Char('.');
        return result;
    }
    result.Ok = true;
    // The stamp and lines of what was written become the reference for the next save's disk check.
    result.Stamp = ContentStamp(bytes);
    result.Lines = written;
    return result;
}

}  // namespace kvl
