#include "shell/EditorU.h"
#include "platform/Fonts.h"
#include "shell/logic/Printu.h"

#include "platform/AtomicSave.h"
#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/MappedFile.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/ChildHost.h"
#include "shell/FindDialogs.h"
#include "shell/logic/Companions.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvl {

namespace {

int32_t UntitledCount = 0;

// The extension as the window kinds read it: from the last "." of the file
// name part, its first four characters, upper-cased.
QString KindExtension(const QString& fileName)
{
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return {};
    return UpperCaseStr(fileName.mid(dot, 4));
}

// Widens n Latin-1 bytes to UTF-16, sixteen at a time where the processor
// can.
void WidenLatin1(const uchar* in, qsizetype n, char16_t* out)
{
    qsizetype k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= n; k += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(chunk, zero));
    }
#endif
    for (; k < n; ++k)
        out[k] = in[k];
}

}  // namespace

QString WindowTextFromBytes(const QByteArray& bytes)
{
    // One pass over the bytes: each byte is the Latin-1 character of its
    // code; a CR just before an LF belongs to the line end; a final line end
    // starts no further line. Between two CRs the bytes are widened as one
    // run.
    QString text(bytes.size(), Qt::Uninitialized);
    AdviseHugePages(text.data(), size_t(bytes.size()) * sizeof(char16_t));
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const start = out;
    const uchar* in = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = in + bytes.size();
    while (in < end) {
        const void* cr = std::memchr(in, '\r', size_t(end - in));
        const uchar* const stop = cr ? static_cast<const uchar*>(cr) : end;
        const qsizetype run = stop - in;
        WidenLatin1(in, run, out);
        out += run;
        in = stop;
        if (in == end)
            break;
        if (in + 1 == end || in[1] != '\n')
            *out++ = LoneCarriageReturn;
        ++in;
    }
    qsizetype length = out - start;
    if (length > 0 && start[length - 1] == u'\n')
        --length;
    text.truncate(length);
    return text;
}

bool ReadTextForWindow(const QString& fileName, QString& text,
                       std::optional<TDiskStamp>* stamp)
{
    const QString path = resolvePath(fileName);
    // Opening a FIFO waits for a writer and reading a device never ends:
    // neither is asked for at all.
    if (existsButNotRegular(path)) {
        ShowKindMessage(notRegularFileText(fileName), mkError, false);
        return false;
    }
    // Opened on its descriptor without waiting, so that a name whose bytes
    // are not UTF-8 opens too and a FIFO put in its place since the question
    // above cannot block.
    QFile file;
    QString openError;
    bool ok = openForReading(file, path, &openError);
    if (ok && stamp) {
        // The file just opened, before a byte of it is read: a change made
        // while it is read counts as a change since.
        struct stat info {};
        *stamp = ::fstat(file.handle(), &info) == 0 ? std::optional(DiskStampOf(info)) : std::nullopt;
    }
    if (ok) {
        // A big deck is read whole in one go and decoded from there; when
        // that gives nothing (an empty file, or one that kept shrinking) the
        // file is read plainly.
        const MappedFile mapped(file);
        if (mapped.data()) {
            text = WindowTextFromBytes(QByteArray::fromRawData(mapped.data(), qsizetype(mapped.size())));
            return true;
        }
        const QByteArray bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
        if (ok)
            text = WindowTextFromBytes(bytes);
        else
            openError = file.errorString();
    }
    if (!ok) {
        ShowKindMessage(QStringLiteral("Cannot open file \"") + fileName +
                            QStringLiteral("\". ") + openError,
                        mkError, false);
        return false;
    }
    return true;
}

void LoadTextIntoEdit(QPlainTextEdit* edit, const QString& text)
{
    // The document is filled in one step with undo off: a deck of many
    // thousand lines loads at once, and its loading is no step to undo.
    // Every change of the text area's width lays out every line again, so
    // the vertical scroll bar that a long text needs stands from the start
    // rather than appearing during the filling; a window shown at its size
    // before it is filled then lays out only the lines it shows.
    QTextDocument* document = edit->document();
    const Qt::ScrollBarPolicy policy = edit->verticalScrollBarPolicy();
    if (policy == Qt::ScrollBarAsNeeded)
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    document->setUndoRedoEnabled(false);
    document->setPlainText(text);
    if (text.contains(QChar(LoneCarriageReturn)))
        MarkLoneCarriageReturns(document, text);
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    edit->setVerticalScrollBarPolicy(policy);
    edit->moveCursor(QTextCursor::Start);
    edit->horizontalScrollBar()->setValue(0);
    edit->verticalScrollBar()->setValue(0);
}

TEditForm::TEditForm(TChildHost& host, QWidget* parent) : TChildForm(DeckWindow, host, parent)
{
    ++UntitledCount;
    FileName_ = QStringLiteral("NoName") + QString::number(UntitledCount) +
                QStringLiteral(".DCK");
    setWindowTitle(FileName_);

    Editor = new TDeckEditor(this);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(Editor);
    connect(Editor, &TDeckEditor::Replaced, this, &TChildForm::Changed);

    ApplyEditorFont();
}

TEditForm::~TEditForm() = default;

QString TEditForm::FileName() const
{
    return FileName_;
}

void TEditForm::SetFileName(const QString& name)
{
    if (name != FileName_)
        Untitled_ = false;
    FileName_ = name;
    setWindowTitle(name);
}

bool TEditForm::Open(const QString& fileName)
{
    if (!ReadFile(fileName))
        return false;
    FillEditor();
    return true;
}

bool TEditForm::ReadFile(const QString& fileName)
{
    const QString extension = KindExtension(fileName);
    Tag = (extension == QLatin1String(".DCK") || extension == QLatin1String(".DEK"))
              ? DeckWindow
              : TextWindow;
    FileName_ = fileName;
    Untitled_ = false;
    setWindowTitle(fileName);
    StampName_ = fileName;
    if (!ReadTextForWindow(fileName, PendingText_, &Stamp_))
        return false;
    // A file of one empty line shows as an empty editor, as a file of no
    // lines does; it is written back as the line it was.
    EmptyIsOneLine_ = PendingText_.isEmpty() && QFileInfo(resolvePath(fileName)).size() > 0;
    return true;
}

void TEditForm::FillEditor()
{
    LoadTextIntoEdit(Editor, std::exchange(PendingText_, QString()));
}

bool TEditForm::Save()
{
    QByteArray bytes;
    int badLine = 0;
    QString error;
    if (!Editor->FileBytes(EmptyIsOneLine_, bytes, badLine)) {
        error = QStringLiteral("Line ") + QString::number(badLine) +
                QStringLiteral(" holds a character that a text file cannot hold.");
    } else if (TextAsReadOrWritten(bytes)) {
        // Nothing to write: the file keeps its bytes (an LF script stays an
        // LF script, a binary keeps every byte) and its modification time.
        Editor->document()->setModified(false);
        return true;
    } else if (!MayWriteOverFile()) {
        return false;
    } else if (saveFileAtomically(FileName_, bytes, &error)) {
        Editor->document()->setModified(false);
        Untitled_ = false;
        // The file as written here: a later change on disk is another's.
        Stamp_ = DiskStampOf(FileName_);
        StampName_ = FileName_;
        return true;
    }
    ShowKindMessage(QStringLiteral("Cannot save file \"") + FileName_ + QStringLiteral("\". ") +
                        error,
                    mkError, false);
    return false;
}

bool TEditForm::TextAsReadOrWritten(const QByteArray& bytes) const
{
    // Only the file this window read or wrote under its present name: Save
    // As to another name, or an untitled window, always writes.
    if (!Stamp_ || StampName_ != FileName_)
        return false;
    // An unmodified document holds the text as it was read or last written
    // (undo back to that point clears the flag too), whatever became of the
    // file on disk since.
    if (!IsModified())
        return true;
    // Changed and changed back by hand: the text is the same when the file,
    // still as this window left it, holds the same lines as it would write
    // (LF or CR LF). Such a file is never larger than its CR LF lines.
    const std::optional<TDiskStamp> now = DiskStampOf(FileName_);
    if (!now || *now != *Stamp_ || now->size > bytes.size())
        return false;
    QByteArray disk;
    return readWholeFile(FileName_, disk) && sameTextLines(disk, bytes);
}

bool TEditForm::MayWriteOverFile()
{
    // Only the file this window read or wrote can have been changed behind
    // its back; a file that is gone has nothing left to lose.
    if (!Stamp_ || StampName_ != FileName_)
        return true;
    const std::optional<TDiskStamp> now = DiskStampOf(FileName_);
    if (!now || *now == *Stamp_)
        return true;
    // Yes throws the other program's change away: it is never the answer
    // that Enter gives.
    MessageRequest request;
    request.caption = QStringLiteral("Warning");
    request.text = FileName_ + QStringLiteral(" was changed by another program since it was "
                                              "opened. Save over it?");
    request.type = MessageType::Warning;
    request.buttons = Yes | No;
    request.defaultButton = No;
    return dialogs().message(request) == Yes;
}

bool TEditForm::Untitled() const
{
    return Untitled_;
}

bool TEditForm::IsModified() const
{
    return Editor->document()->isModified();
}

bool TEditForm::FormCloseQuery()
{
    if (!IsModified())
        return true;
    const Button answer = ShowKindMessage(
        FileName_ + QStringLiteral(" has been changed.  Save it?"), mkWarningYesNoCancel, false);
    if (answer == Yes)
        return SaveToOwnFile();
    return answer == No;
}

bool TEditForm::SaveCommand()
{
    return SaveToOwnFile();
}

bool TEditForm::SaveToOwnFile()
{
    // An untitled window is saved under its own name in the working
    // directory; a file of exactly that name that the user never chose is
    // not overwritten without asking.
    if (Untitled() && fileKind(FileName()) != FileKind::Missing)
        return SaveUnderChosenName();
    return Save();
}

bool TEditForm::SaveUnderChosenName()
{
    FileDialogRequest request;
    request.caption = QStringLiteral("Saving window ") + windowTitle();
    request.filter = QLatin1String(SaveDialogFilter);
    request.fileName = FileName();
    request.defaultExt = QStringLiteral("DCK");
    request.initialDir = currentDirectory();
    request.overwritePrompt = true;
    const FileDialogResult chosen = Host().AskSaveName(request);
    return chosen && SaveUnderName(chosen.fileName);
}

bool TEditForm::SaveUnderName(const QString& name)
{
    const QString oldName = FileName_;
    const bool untitled = Untitled_;
    SetFileName(name);
    if (Save())
        return true;
    // Nothing was written under the new name: the window goes on holding
    // its changes for the file it had.
    FileName_ = oldName;
    Untitled_ = untitled;
    setWindowTitle(oldName);
    return false;
}

QString TEditForm::SaveAsProposal(const QString& plotDataFile) const
{
    Q_UNUSED(plotDataFile);
    return FileName();
}

void TEditForm::SaveAsKind(int kind)
{
    Tag = kind;
}

void TEditForm::SaveAs(const QString& name)
{
    const int kind = Tag;
    if (Tag == TextWindow && KindKey(name) == QLatin1String(".DCK"))
        Tag = DeckWindow;
    if (!SaveUnderName(name)) {
        Tag = kind;
        return;
    }
    Host().ShowInputItem(name);
    Host().SetCurrentInputFile(name);
}

bool TEditForm::SaveBeforeRun(const QString& deck)
{
    Q_UNUSED(deck);
    // The runner needs the deck in a file; an untitled deck gets one the
    // user names, never a "NoName" file that may be another deck's.
    if (Untitled())
        return SaveUnderChosenName();
    return SaveCommand();
}

void TEditForm::EditUndo()
{
    Editor->undo();
}

void TEditForm::EditCut()
{
    Editor->cut();
}

void TEditForm::EditCopy()
{
    Editor->copy();
}

void TEditForm::EditPaste()
{
    Editor->paste();
}

QWidget* TEditForm::FindDialogWindow() const
{
    return Editor->FindDialog;
}

QWidget* TEditForm::ReplaceDialogWindow() const
{
    return Editor->ReplaceDialog;
}

void TEditForm::SearchAgain(bool lastFind, bool lastReplace)
{
    if (lastFind)
        Editor->Find();
    else if (lastReplace)
        Editor->Replace(false);
}

void TEditForm::CloseWithoutQuery()
{
    SkipCloseQuery_ = true;
    close();
}

void TEditForm::closeEvent(QCloseEvent* event)
{
    if (!SkipCloseQuery_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    Editor->FindDialog->hide();
    Editor->ReplaceDialog->hide();
    TChildForm::closeEvent(event);
}

bool ApplyEditorFontTo(QPlainTextEdit* edit)
{
    const QString name = InstalledFace(FontNameByIndex(OptionSettings.EditorFontIndex));
    const int size = OptionSettings.EditorFontSize;
    QFont font = edit->font();
    if (size > 0 && font.pointSize() == size &&
        UpperCaseStr(font.family()) == UpperCaseStr(name))
        return false;
    if (size <= 0 && UpperCaseStr(font.family()) == UpperCaseStr(name))
        return false;
    font.setFamily(name);
    if (size > 0)
        font.setPointSize(size);
    edit->setFont(font);
    return true;
}

void TEditForm::ApplyEditorFont()
{
    if (ApplyEditorFontTo(Editor))
        update();
}

void TEditForm::paintEvent(QPaintEvent* event)
{
    ApplyEditorFont();
    TChildForm::paintEvent(event);
}

void TEditForm::showEvent(QShowEvent* event)
{
    ApplyEditorFont();
    TChildForm::showEvent(event);
}

void TEditForm::Print(TPrintJob& job)
{
    job.PrintTextLines(*Editor->document());
}

}  // namespace kvl
