/*
 * Reads and writes three settings files: a fixed-layout binary settings block (DFT), the
 * CNFGKV.KVL flags file of Y/N lines, and a list of recent file names. currentDftSettings and
 * applyDftSettings move the four global groups in and out of a TDftSettings. loadDftFile reads the
 * bytes and hands them to decodeDft, which walks each field in file order through FieldSource and
 * then reads an optional tail. encodeDft writes the fixed block in that same order, and
 * saveDftFile stores it atomically. The CNFGKV and recent-list functions turn lines into values
 * and back, leaving the reading and writing of lines to the platform helpers.
 */
#include "shell/logic/SettingsFiles.h"

#include "platform/AtomicSave.h"
#include "platform/ByteCodec.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <optional>

namespace kvl {

// Gathers the globals that applyDftSettings sets, so a file can be written from the settings in
// force now.
TDftSettings currentDftSettings()
{
    TDftSettings s;
    s.Options = OptionSettings;
    s.Commands = Commands;
    s.Directories = DirectorySettings;
    s.LinkGlyphs = LinkGlyphs;
    return s;
}

// Puts a TDftSettings, such as one that decodeDft filled, into force by copying each group over
// its global.
void applyDftSettings(const TDftSettings& settings)
{
    OptionSettings = settings.Options;
    Commands = settings.Commands;
    DirectorySettings = settings.Directories;
    LinkGlyphs = settings.LinkGlyphs;
}

// Splits at the first separator only. "app<sep>g1<sep>g2" gives "app" and "g1<sep>g2"; without a
// separator the whole entry is the application and the glyph is empty.
void splitLinkEntry(const QString& entry, QString& app, QString& glyph)
{
    const qsizetype p = entry.indexOf(QLatin1Char(LinkGlyphSeparator));
    if (p < 0) {
        app = entry;
        glyph.clear();
    } else {
        app = entry.left(p);
        glyph = entry.mid(p + 1);
    }
}

namespace {

// The bytes a field of type T holds now: four for 32-bit types, two otherwise. FieldSource appends
// them to complete a field that the file's end cuts off.
template <typename T>
QByteArray intBytes(T value)
{
    ByteWriter w;
    if constexpr (sizeof(T) == 4)
        w.writeInt32(int32_t(value));
    else
        w.writeInt16(int16_t(value));
    return w.data();
}

// The present text as a short string field, used to complete a string field cut off by the file's
// end.
QByteArray shortStringBytes(const QString& text)
{
    ByteWriter w;
    w.writeShortString(text.toLatin1(), DftShortString);
    return w.data();
}

QByteArray rawBytes(const uint8_t* data, int n)
{
    return QByteArray(reinterpret_cast<const char*>(data), n);
}

// Walks the fields of a block in file order. A field that the file holds
// whole is read from the file; one that it holds in part is completed with
// the field's present bytes; one past the end of the file is left alone.
class FieldSource {
public:
    // file_ is a reference: the QByteArray must outlive the source.
    FieldSource(const QByteArray& file, qsizetype offset) : file_(file), pos_(offset) {}

    template <typename Present>
    std::optional<ByteReader> next(int size, Present present)
    {
        // pos_ always advances by size, read or not, so each later field keeps its offset. With a
        // 10-byte file, a 4-byte field at 8 takes file bytes 8–9 plus bytes 2–3 of present(); a
        // field at 12 gets have = 0 and nullopt.
        const qsizetype at = pos_;
        pos_ += size;
        const qsizetype have = std::clamp<qsizetype>(file_.size() - at, 0, size);
        if (have == 0)
            return std::nullopt;
        QByteArray bytes = file_.mid(at, have);
        if (have < size)
            bytes += QByteArray(present()).mid(have);
        return ByteReader(bytes);
    }

private:
    const QByteArray& file_;
    qsizetype pos_;
};

// The lambda captures v by reference, so a cut-off field is completed with v's current bytes; past
// the end, v is left as it was.
void readInt32Field(FieldSource& src, int32_t& v)
{
    if (auto r = src.next(4, [&] { return intBytes(v); }))
        v = r->readInt32();
}

void readInt16Field(FieldSource& src, int16_t& v)
{
    if (auto r = src.next(2, [&] { return intBytes(v); }))
        v = r->readInt16();
}

// A string field takes DftShortString + 1 bytes in the file.
void readStringField(FieldSource& src, QString& v)
{
    if (auto r = src.next(DftShortString + 1, [&] { return shortStringBytes(v); }))
        v = fromLatin1Bytes(r->readShortString(DftShortString));
}

template <size_t N>
void readRawField(FieldSource& src, std::array<uint8_t, N>& v)
{
    if (auto r = src.next(int(N), [&] { return rawBytes(v.data(), int(N)); })) {
        const QByteArray b = r->readBytes(qsizetype(N));
        std::copy(b.begin(), b.end(), v.begin());
    }
}

void readOptions(const QByteArray& file, TOptionSettings& o)
{
    // Field order must match encodeDft exactly, since offsets follow only from the sizes passed to
    // next.
    FieldSource src(file, DftOptionsOffset);
    readInt32Field(src, o.UnitSystem);
    readInt32Field(src, o.IncludeHeader);
    readInt32Field(src, o.IncludeSimCard);
    src.next(4, [] { return QByteArray(4, '\0'); });  // reserved, not read
    readInt16Field(src, o.EditorFontSize);
    readInt16Field(src, o.EditorFontIndex);
}

void readDirectories(const QByteArray& file, TDirectorySettings& d)
{
    FieldSource src(file, DftDirectoriesOffset);
    for (QString& dir : d.Directories)
        readStringField(src, dir);
    readInt32Field(src, d.LinkCount);
    for (QString& app : d.LinkApps)
        readStringField(src, app);
    // Colors are stored as signed 32-bit values; the casts keep the bit pattern both ways.
    for (uint32_t& c : d.EditorColors) {
        int32_t v = int32_t(c);
        readInt32Field(src, v);
        c = uint32_t(v);
    }
    for (int32_t& style : d.EditorStyles)
        readInt32Field(src, style);
    readRawField(src, d.Reserved8);
    readRawField(src, d.Reserved10);
    readRawField(src, d.Padding);
}

// Takes a stored link entry into link i: the application, and its glyph
// when the bitmap still exists.
void takeLink(TDftSettings& s, int i, const QString& entry,
              const std::function<bool(const QString&)>& glyphExists)
{
    QString app;
    QString glyph;
    splitLinkEntry(entry, app, glyph);
    s.Directories.LinkApps[size_t(i)] = app;
    // A glyph is kept only when it is non-empty and glyphExists accepts it; otherwise the link has
    // none.
    s.LinkGlyphs[size_t(i)] = !glyph.isEmpty() && glyphExists(glyph) ? glyph : QString();
}

}  // namespace

DftReadStatus decodeDft(const QByteArray& bytes, TDftSettings& s,
                        const std::function<bool(const QString&)>& glyphExists)
{
    // Fields the file lacks keep whatever s held, so the caller's s serves as the defaults.
    readOptions(bytes, s.Options);
    {
        FieldSource src(bytes, DftCommandsOffset);
        for (QString& c : s.Commands)
            readStringField(src, c);
    }
    TDirectorySettings& d = s.Directories;
    // Link fields are cleared first, so a short file leaves them empty rather than holding earlier
    // links.
    d.LinkCount = 5;
    d.LinkApps.fill(QString());
    s.LinkGlyphs.fill(QString());
    d.Reserved8.fill(0);
    d.Reserved10.fill(0);
    readDirectories(bytes, d);
    // The five entries of the fixed block are split here; entries in the tail below replace them.
    for (int i = 0; i < 5; ++i)
        takeLink(s, i, d.LinkApps[size_t(i)], glyphExists);

    // Short still leaves every field that the bytes reached already read into s.
    if (bytes.size() < DftSize)
        return DftReadStatus::Short;
    if (bytes.size() == DftSize)
        return DftReadStatus::Complete;

    // The tail: a count, that many link entries (only five have a place),
    // then the two reserved groups.
    ByteReader r(bytes);
    r.seek(DftSize);
    const int32_t n = r.readInt32();
    if (!r.ok())
        return DftReadStatus::Short;
    // Entries past the fifth are read and dropped, so the reserved groups after them are found;
    // with n of zero or less, no entry is read.
    for (int32_t i = 0; i < n; ++i) {
        if (r.remaining() < DftShortString + 1)
            return DftReadStatus::Short;
        const QString entry = fromLatin1Bytes(r.readShortString(DftShortString));
        if (i < 5)
            takeLink(s, i, entry, glyphExists);
    }
    if (r.remaining() < qsizetype(d.Reserved8.size() + d.Reserved10.size()))
        return DftReadStatus::Short;
    const QByteArray r8 = r.readBytes(qsizetype(d.Reserved8.size()));
    std::copy(r8.begin(), r8.end(), d.Reserved8.begin());
    const QByteArray r10 = r.readBytes(qsizetype(d.Reserved10.size()));
    std::copy(r10.begin(), r10.end(), d.Reserved10.begin());
    // Bytes left after the reserved groups give Oversized, though every field has been taken.
    return r.atEnd() ? DftReadStatus::Complete : DftReadStatus::Oversized;
}

// Every text is written even after one fails, but out is changed only on success; badText receives
// only the first text that toLatin1Checked rejects.
bool encodeDft(const TDftSettings& s, QByteArray& out, QString* badText)
{
    ByteWriter w;
    bool ok = true;
    auto writeString = [&](const QString& text) {
        QByteArray bytes;
        if (!toLatin1Checked(text, bytes)) {
            if (ok && badText)
                *badText = text;
            ok = false;
        }
        w.writeShortString(bytes, DftShortString);
    };

    const TOptionSettings& o = s.Options;
    w.writeInt32(o.UnitSystem);
    w.writeInt32(o.IncludeHeader);
    w.writeInt32(o.IncludeSimCard);
    // These four bytes fill the place that readOptions passes over without reading.
    w.writeUInt8(1);
    w.writeZeros(3);
    w.writeInt16(o.EditorFontSize);
    w.writeInt16(o.EditorFontIndex);

    for (const QString& c : s.Commands)
        writeString(c);

    const TDirectorySettings& d = s.Directories;
    for (const QString& dir : d.Directories)
        writeString(dir);
    // The link count is always written as 5, whatever d.LinkCount holds.
    w.writeInt32(5);
    for (const QString& app : d.LinkApps)
        writeString(app);
    for (uint32_t c : d.EditorColors)
        w.writeInt32(int32_t(c));
    for (int32_t style : d.EditorStyles)
        w.writeInt32(style);
    w.writeBytes(rawBytes(d.Reserved8.data(), int(d.Reserved8.size())));
    w.writeBytes(rawBytes(d.Reserved10.data(), int(d.Reserved10.size())));
    w.writeBytes(rawBytes(d.Padding.data(), int(d.Padding.size())));
    if (!ok)
        return false;
    out = w.data();
    return true;
}

DftLoadResult loadDftFile(const QString& path, TDftSettings& settings, QString* error)
{
    const QString resolved = resolvePath(path);
    if (fileKind(resolved) == FileKind::Missing)
        return DftLoadResult::Missing;
    QByteArray bytes;
    if (!readWholeFile(resolved, bytes, error))
        return DftLoadResult::Unreadable;
    // Glyph names are checked against the file system with isFile.
    switch (decodeDft(bytes, settings, [](const QString& glyph) { return isFile(glyph); })) {
    case DftReadStatus::Short: return DftLoadResult::Short;
    case DftReadStatus::Oversized: return DftLoadResult::Oversized;
    case DftReadStatus::Complete: break;
    }
    // Only Complete gives Loaded, yet settings are filled for Short and Oversized as well.
    return DftLoadResult::Loaded;
}

bool saveDftFile(const QString& path, const TDftSettings& settings, QString* error)
{
    QByteArray bytes;
    QString badText;
    if (!encodeDft(settings, bytes, &badText)) {
        if (error)
            *error = QStringLiteral("the text \"%1\" holds a character that the file cannot "
                                    "store").arg(badText);
        return false;
    }
    // The settings file is named by rule: one in other letters is replaced.
    return saveFileAtomically(resolvePath(path), bytes, error);
}

// ---------------------------------------------------------------- CNFGKV.KVL

CnfgFlags cnfgFlagsFromLines(const QList<QByteArray>& lines)
{
    CnfgFlags flags{};
    for (int i = 0; i < CnfgFlagCount; ++i) {
        const qsizetype line = i + 1;
        flags[size_t(i)] = line < lines.size() && !lines[line].isEmpty()
                           && (lines[line][0] == 'Y' || lines[line][0] == 'y');
    }
    return flags;
}

QList<QByteArray> rewriteCnfgLines(const QList<QByteArray>& lines, const CnfgFlags& flags)
{
    QList<QByteArray> out;
    // There are always 1 + CnfgFlagCount lines, each cut to ShortStringCapacity. Lines beyond them
    // are dropped, and a missing or empty line stays empty, since only a first character is
    // replaced.
    for (int i = 0; i < 1 + CnfgFlagCount; ++i) {
        QByteArray line = i < lines.size() ? lines[i].left(ShortStringCapacity) : QByteArray();
        if (i > 0 && !line.isEmpty())
            line[0] = flags[size_t(i - 1)] ? 'Y' : 'N';
        out.append(line);
    }
    return out;
}

bool readCnfgFlags(const QString& path, CnfgFlags& flags, QString* error)
{
    QList<QByteArray> lines;
    if (!readShortStringLines(path, lines, error))
        return false;
    flags = cnfgFlagsFromLines(lines);
    return true;
}

CnfgRewriteResult rewriteCnfgFile(const QString& dir, const CnfgFlags& flags, QString* error)
{
    const QString kvlPath = resolvePath(dir + QStringLiteral("/CNFGKV.KVL"));
    if (!isFile(kvlPath))
        return CnfgRewriteResult::Missing;
    // Each failure names its file, so that the user knows which to mend.
    const auto failed = [error](const QString& path, const char* what, const QString& why) {
        if (error)
            *error = path + QLatin1String(what) + why;
        return CnfgRewriteResult::Failed;
    };
    QByteArray old;
    QString reason;
    // The old bytes are read before anything is written, so the backup holds the file as it stood.
    if (!readWholeFile(kvlPath, old, &reason))
        return failed(kvlPath, " could not be read: ", reason);
    // The backup replaces an older one and is a copy: the flags file itself
    // is only ever replaced whole.
    const QString bakPath = resolvePath(dir + QStringLiteral("/CNFGKV.BAK"));
    QString why;
    if (!saveFileAtomically(bakPath, old, &why))
        return failed(bakPath, " could not be written: ", why);
    // The new lines come from the same bytes that went into the backup.
    QList<QByteArray> lines = splitLines(old);
    if (!writeTextLines(kvlPath, rewriteCnfgLines(lines, flags), &why))
        return failed(kvlPath, " could not be written: ", why);
    return CnfgRewriteResult::Written;
}

QStringList decodeRecentFileLines(const QList<QByteArray>& lines)
{
    const QByteArray escape(RecentListEscape);
    QStringList names;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        // Empty lines are skipped; a line starting with the escape is decoded from what follows
        // it, any other as Latin-1.
        names.append(line.startsWith(escape) ? decodeFileName(line.mid(escape.size()))
                                             : fromLatin1Bytes(line));
    }
    return names;
}

QList<QByteArray> encodeRecentFileList(const QStringList& names)
{
    const QString escape = QLatin1String(RecentListEscape);
    QList<QByteArray> lines;
    for (const QString& name : names) {
        // Empty names and names holding a line break are left out.
        if (name.isEmpty() || name.contains(QLatin1Char('\n')))
            continue;
        QByteArray plain;
        // A name is written plain only when it is Latin-1 and does not begin with the escape;
        // otherwise loading would misread it, so it is encoded behind the escape.
        if (!name.startsWith(escape) && toLatin1Checked(name, plain))
            lines.append(plain);
        else
            lines.append(QByteArray(RecentListEscape) + encodeFileName(name));
    }
    return lines;
}

bool loadRecentFileList(const QString& path, QStringList& names, QString* error)
{
    QList<QByteArray> lines;
    if (!readTextLines(resolvePath(path), lines, error))
        return false;
    // names is assigned only when the lines were read.
    names = decodeRecentFileLines(lines);
    return true;
}

bool saveRecentFileList(const QString& path, const QStringList& names, QString* error)
{
    return writeTextLines(resolvePath(path), encodeRecentFileList(names), error);
}

}  // namespace kvl
