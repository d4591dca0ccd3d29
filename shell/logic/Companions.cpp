#include "shell/logic/Companions.h"

#include "shell/logic/Lib1.h"

#include "platform/FileKind.h"
#include "platform/PathResolver.h"

namespace kvl {

namespace {

qsizetype NameStart(const QString& path)
{
    const qsizetype slash = qMax(path.lastIndexOf(QLatin1Char('/')),
                                 path.lastIndexOf(QLatin1Char('\\')));
    return slash + 1;
}

}  // namespace

QString KindKey(const QString& fileName)
{
    const qsizetype start = NameStart(fileName);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < start)
        return {};
    return UpperCaseStr(fileName.mid(dot, 4));
}

QString CompanionBase(const QString& fileName)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'), NameStart(fileName));
    return dot < 0 ? QString() : fileName.left(dot);
}

QString CompanionFile(const QString& fileName, const QString& extension)
{
    const QString base = CompanionBase(fileName);
    if (base.isEmpty())
        return QString();
    // The companion's spelling, best first: the name as formed; the
    // extension in the small letters of the file's own ("deck.dck" has
    // "deck.lst"); the base exactly with the extension in any letters; and
    // only then any spelling, for a deck whose companions were written in
    // other letters. So deck.dck and DECK.DCK side by side each find their
    // own companions.
    const QString formed = base + extension;
    if (fileKind(formed) != FileKind::Missing)
        return formed;
    const QString ownExtension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')));
    if (ownExtension == ownExtension.toLower() && ownExtension != ownExtension.toUpper()) {
        const QString small = base + extension.toLower();
        if (fileKind(small) != FileKind::Missing)
            return small;
    }
    const QString dir = DirectoryOf(base);
    const QString bare = BareName(base);
    for (const QString& entry : directoryEntries(dir.isEmpty() && NameStart(base) > 0
                                                     ? QStringLiteral("/")
                                                     : dir)) {
        if (entry.size() == bare.size() + extension.size() && entry.startsWith(bare)
            && entry.mid(bare.size()).compare(extension, Qt::CaseInsensitive) == 0)
            return base.left(NameStart(base)) + entry;
    }
    return resolvePath(formed);
}

QString BareName(const QString& path)
{
    return path.mid(NameStart(path));
}

QString DirectoryOf(const QString& path)
{
    const qsizetype start = NameStart(path);
    return start == 0 ? QString() : path.left(start - 1);
}

void AddRecentFile(QStringList& list, const QString& name)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            list.removeAt(i);
    }
    if (name.size() > 3)
        list.append(name);
    while (list.size() > MaxRecentFiles)
        list.removeFirst();
}

const char* const OpenDialogFilter =
    "KORVAL files|*.DCK|FORMIK files|*.KVD|DORVIK files|*.DEK|Index files|*.IDX|"
    "FORTRAN files|*.FOR|KVLSHELL Plot files|*.KVP|Diagram Bitmap files|*.BMP|"
    "Diagram Meta files|*.WMF|KVLSHELL table files|*.TBL|Encoded FORMIK files|*.KVX|"
    "All files|*.*";

int OpenFilterEntry(const QString& key)
{
    // .KVP has an entry of its own in the filter, but the open command does
    // not select it: such a name proposes "All files".
    static const char* const keys[] = {".DCK", ".KVD", ".DEK", ".IDX", ".FOR", nullptr,
                                       ".BMP", ".WMF", ".TBL", ".KVX"};
    for (int i = 0; i < 10; ++i) {
        if (keys[i] && key == QLatin1String(keys[i]))
            return i + 1;
    }
    return 11;
}

const char* const SaveDialogFilter =
    "KORVAL files|*.DCK|FORMIK files|*.KVD|DORVIK files|*.DEK|FORTRAN files|*.FOR|"
    "KVLSHELL Plot files|*.KVP|Diagram Bitmap files.|*.BMP|Diagram Meta files|*.WMF|"
    "FORMIK table files|*.TBL|Encoded FORMIK file|*.KVX|All files|*.*";

SaveAsRow SaveAsRowFor(const QString& key)
{
    struct Row {
        const char* ext;
        const char* defaultExt;
        int kind;
    };
    static const Row rows[] = {
        {".DCK", "DCK", 1000}, {".KVD", "KVD", 0}, {".DEK", "DEK", 1000},
        {".FOR", "FOR", 7000}, {".KVP", "KVP", 0}, {".BMP", "BMP", 0},
        {".WMF", "WMF", 0},    {".TBL", "TBL", 0}, {"", "", 0},
        {".TXT", "TXT", 7000},
    };
    for (int i = 0; i < 10; ++i) {
        if (key == QLatin1String(rows[i].ext))
            return {i + 1, QLatin1String(rows[i].defaultExt), rows[i].kind};
    }
    return {};
}

}  // namespace kvl
