// The input-form reader: one pass over the file's lines that makes the item
// records, reads check-box and radio blocks as units, and notes every input
// error with its message for the caller to show.

#include "forms/logic/FormReader.h"

#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormWriter.h"
#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"

#include <QFileInfo>
#include <QHash>

namespace kvl {

namespace {

// Item records keep deck and markup lines cut to this length. The whole lines stay in the result's
// Lines.
constexpr int ShortLineCapacity = 128;
constexpr int UnitsCapacity = 25;
constexpr int CurrentValueCapacity = 80;

QString trimmed(const QString& text)
{
    QString t = text;
    TrimBlanks(t, -1);
    return t;
}

// Only spaces are skipped here; a leading tab stays.
QString withoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// Takes the text up to the next "|" off the front of rest.
QString takeField(QString& rest)
{
    // Example "A|B": the first call gives "A" and leaves "B"; the next gives "B" and leaves rest
    // empty, so every later call gives an empty field.
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    QString field;
    if (bar < 0) {
        field = rest;
        rest.clear();
    } else {
        field = rest.left(bar);
        rest = rest.mid(bar + 1);
    }
    return field;
}

// On failure x keeps its value, so a default such as Factor 1 survives a bad field.
bool readReal(const QString& field, long double& x)
{
    int code = 0;
    long double v = 0;
    ParseRealDot(trimmed(field), v, code);
    if (code != 0)
        return false;
    x = v;
    return true;
}

// The words must already be upper case; the codes are those of PictureAlign.
bool isAlignWord(const QString& word, uint8_t& align)
{
    if (word == QLatin1String("LEFT"))
        align = 0;
    else if (word == QLatin1String("CENTER"))
        align = 1;
    else if (word == QLatin1String("RIGHT"))
        align = 2;
    else
        return false;
    return true;
}

// One Reader serves one run over one file. Its members carry the open group, the parent for new
// controls and the last annotated statement from line to line.
class Reader {
public:
    Reader(const QString& fileName, const TFormSlots& formSlots, const TReadProgress& progress)
        : fileName_(fileName), progress_(progress)
    {
        r_.Slots = formSlots;
    }

    TFormReadResult run();

private:
    // One physical line: cut, decoded, counted, reported.
    QString nextLine();
    bool atEnd() const { return next_ >= lines_.size(); }

    void error(const QString& text, bool beep = true) { r_.Messages.append({text, beep}); }
    // Setting stop_ ends the main loop. run then neither arranges nor releases.
    void endAtOnce()
    {
        r_.EndedAtOnce = true;
        stop_ = true;
    }
    void itemError(const TFormItem& item);

    TFormItem& newItem(uint8_t kind, const QString& markup);
    void handleMarkup(TMarkupKind kind, const QString& line, bool hidden);
    void addGroup(const QString& line, bool visible);
    void closeGroup();
    void addButtonGroup(const QString& line, bool checkBoxes, bool visible);
    void addPicture(const QString& line, bool link);
    void addTextItem(const QString& line);
    void addValueItem(const QString& line);
    void addListItem(const QString& line);
    void addFileItem(const QString& line);
    void setCommand(const QString& line, bool before);
    void checkGroupNames();

    QString fileName_;
    TReadProgress progress_;
    TFormReadResult r_;
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
    int lineNo_ = 0;
    bool stop_ = false;            // an error that ends the reading at once
    bool damaged_ = false;         // an encoded line that decodes to no text
    int openGroup_ = -1;           // item index of the open group
    int currentParent_ = -1;       // item whose box takes new controls
    int itemCounter_ = 0;
    QString remembered_;
    int rememberedNo_ = 0;
    // The statement that the last annotating markup line annotates, and
    // that markup line's number.
    QString annotated_;
    int annotatedNo_ = 0;
    int lastAnnotation_ = 0;
    QString statement_;   // the whole line the item made last annotates
    QHash<QString, QStringList> listFiles_;  // list lines by absolute path
};

QString Reader::nextLine()
{
    // The whole line is kept for the writer; markup is read from its first
    // 255 characters.
    const QByteArray& raw = lines_[next_++];
    const QString whole = DecodeLine(fromLatin1Bytes(raw), r_.Encoded);
    // The encoding never makes a NUL, and a deck's lines hold no control
    // characters but the tab (a form feed or an end-of-file mark at
    // most): an encoded file that decodes to others is no input form.
    if (r_.Encoded && !damaged_) {
        // The check runs until the first damaged line; after that run stops the reading.
        damaged_ = raw.contains('\0');
        for (qsizetype i = 0; i < whole.size() && !damaged_; ++i) {
            const ushort c = whole[i].unicode();
            damaged_ = c < 32 && c != '\t' && c != '\f' && c != 26;
        }
    }
    r_.Lines.append(whole);
    // lineNo_ counts every physical line, those read inside a button block too, so progress and
    // line numbers in messages follow the file.
    QString line = whole.left(FormLineCapacity);
    ++lineNo_;
    if (progress_)
        progress_(lineNo_);
    return line;
}

void Reader::itemError(const TFormItem& item)
{
    // The message parts are separated by CR. InputError 100 ends the main loop after the current
    // line.
    error(QStringLiteral("****Input Error****") + QLatin1Char('\r') + item.DeckLine
          + QLatin1Char('\r') + item.MarkupLine);
    r_.InputError = 100;
}

TFormItem& Reader::newItem(uint8_t kind, const QString& markup)
{
    TFormItem item;
    item.Kind = kind;
    item.MarkupLine = markup.left(ShortLineCapacity);
    item.MarkupLineNo = lineNo_;
    item.DeckLineNo = lineNo_;
    item.Slots = r_.Slots;
    item.Tabs = r_.Slots.Tabs;
    item.ParentIndex = currentParent_;
    // Text, value, list, file, picture and link-picture items inside an open group belong to it
    // and each adds a row. Group heads never add one.
    const bool placed = kind <= fkPicture || kind == fkLinkPicture;
    if (placed && openGroup_ >= 0) {
        item.InGroup = true;
        item.GroupIndex = openGroup_;
        ++r_.Items[openGroup_].RowCount;
    }
    if (kind == fkValue || kind == fkList || kind == fkFile) {
        // A markup line directly after another one annotates the statement
        // that the first one annotates, not the markup line above it.
        if (rememberedNo_ > 0 && rememberedNo_ == lastAnnotation_) {
            item.DeckLineNo = annotatedNo_;
            item.DeckLine = annotated_.left(ShortLineCapacity);
            statement_ = annotated_;
        } else {
            item.DeckLineNo = rememberedNo_;
            item.DeckLine = remembered_.left(ShortLineCapacity);
            annotated_ = remembered_;
            annotatedNo_ = rememberedNo_;
            statement_ = remembered_;
        }
        lastAnnotation_ = lineNo_;
    }
    r_.Items.append(std::move(item));
    // The reference stays good only until the next item is appended.
    return r_.Items.last();
}

TFormReadResult Reader::run()
{
    // A negative TAB0 from the caller's slots is raised to 0.
    r_.Slots.Tabs[0] = std::max(r_.Slots.Tabs[0], 0);
    r_.Encoded = IsEncodedFormName(fileName_);
    bool notRegular = false;
    QByteArray bytes;
    // A failed read ends at once, with Opened left false and no stamp.
    if (!ReadFormFileLines(fileName_, lines_, &notRegular, &bytes)) {
        error(notRegular ? notRegularFileText(fileName_)
                         : QStringLiteral("Cannot open file ") + fileName_ + QLatin1Char('.'));
        r_.EndedAtOnce = true;
        return r_;
    }
    r_.Stamp = ContentStamp(bytes);
    r_.Lines.reserve(lines_.size());
    // Most forms hold about one item for every two or three lines.
    r_.Items.reserve(lines_.size() / 2 + 1);
    r_.Opened = true;

    // The loop ends at the first input error, at any endAtOnce, or after the last line.
    while (!atEnd() && r_.InputError == 0 && !stop_) {
        QString line = nextLine();
        if (damaged_) {
            // Never shown, and so never written over from the form view.
            error(fileName_ + QStringLiteral(" could not be read as a form: it is not an "
                                             "encoded input form."));
            r_.InputError = 100;
            endAtOnce();
            break;
        }
        // whole is the decoded line, uncut. The hidden mark is removed from both whole and line,
        // so the remembered statement and the markup agree.
        QString whole = r_.Lines.last();
        if (openGroup_ < 0)
            currentParent_ = -1;
        bool hidden = false;
        if (HasHiddenMark(line)) {
            line = line.mid(3);
            whole.remove(0, 3);
            hidden = true;
        }
        // The number is taken before handleMarkup, because a button block reads lines past its
        // head.
        const int number = lineNo_;  // a button block reads on past its head
        const TMarkupKind kind = ClassifyMarkup(line);
        if (kind != mlNone)
            handleMarkup(kind, line, hidden);
        // Empty lines are never remembered, so a blank line between a statement and its markup
        // keeps the annotation.
        if (!line.isEmpty()) {
            remembered_ = whole;
            rememberedNo_ = number;
        }
    }
    r_.LineCount = lineNo_;

    // Four outcomes: stopped at once; input error, which is released; a group still open, reported
    // without a beep; or a clean read, which is arranged after its group names are checked.
    if (stop_) {
        // Ended at once: no arranging and no release.
    } else if (r_.InputError > 0) {
        r_.Release = true;
    } else if (openGroup_ >= 0) {
        error(QStringLiteral("This file is missing a group close command."), false);
        r_.InputError = 100;
        r_.MissingGroupClose = true;
    } else {
        r_.Arrange = true;
        checkGroupNames();
    }
    return r_;
}

void Reader::handleMarkup(TMarkupKind kind, const QString& line, bool hidden)
{
    switch (kind) {
    case mlCheckGroupHead:
    case mlRadioGroupHead:
        addButtonGroup(line, kind == mlCheckGroupHead, !hidden);
        break;
    case mlGroupHead:
        addGroup(line, !hidden);
        break;
    case mlGroupClose:
        closeGroup();
        break;
    case mlFont:
    case mlTab:
    case mlAlign:
    case mlSize:
    case mlStyle:
    case mlColor:
        // A bad setting ends the reading with InputError 100. An unknown colour ends it too, but
        // leaves InputError unchanged.
        switch (ApplySettingLine(kind, line, r_.Slots)) {
        case TSettingResult::Ok:
            break;
        case TSettingResult::InputError:
            error(QStringLiteral("***Input Error***   ") + line);
            r_.InputError = 100;
            endAtOnce();
            break;
        case TSettingResult::UnknownColor:
            error(QStringLiteral("***Unrecognized color***   ") + line);
            endAtOnce();
            break;
        }
        break;
    case mlAppLink:
        addPicture(line, true);
        break;
    case mlPicture:
        addPicture(line, false);
        break;
    case mlTextItem:
        addTextItem(line);
        break;
    case mlBackground: {
        uint32_t color = 0;
        bool known = false;
        try {
            // Fourteen characters skip "*|<BACKGROUND>". An unknown colour, whether reported or
            // thrown as a ConversionError, gives a message but never stops the reading.
            known = ColorFromName(trimmed(UpperCaseStr(line.mid(14))), color);
        } catch (const ConversionError&) {
            known = false;
        }
        if (known) {
            r_.HasBackground = true;
            r_.BackgroundColor = color;
        } else {
            error(QStringLiteral("***Unrecognized color***   ") + line);
        }
        break;
    }
    case mlBefore:
    case mlAfter:
        setCommand(line, kind == mlBefore);
        break;
    case mlFileItem:
        addFileItem(line);
        break;
    case mlListItem:
        addListItem(line);
        break;
    case mlValueItem:
        addValueItem(line);
        break;
    case mlNone:
        break;
    }
}

void Reader::setCommand(const QString& line, bool before)
{
    // The command is the upper-cased text after its first blank. With no blank, the whole text,
    // tag included, is kept. A later line of the same kind replaces an earlier one.
    const QString text = UpperCaseStr(line.mid(2));
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString command = trimmed(blank < 0 ? text : text.mid(blank + 1));
    (before ? r_.BeforeCommand : r_.AfterCommand) = command;
    if (openGroup_ >= 0) {
        TFormItem& group = r_.Items[openGroup_];
        (before ? group.BeforeCommand : group.AfterCommand) = command;
    }
}

// ------------------------------------------------------------------ groups

void Reader::addGroup(const QString& line, bool visible)
{
    // Nesting ends the reading at once.
    if (openGroup_ >= 0) {
        error(QStringLiteral("Line ") + QString::number(lineNo_)
              + QStringLiteral(".  Groups cannot be nested."));
        r_.InputError = 100;
        endAtOnce();
        return;
    }
    TFormItem& g = newItem(fkGroup, line);
    g.InGroup = true;
    g.InitiallyVisible = visible;
    // Head form "*|[ name|caption|colour". The colour may carry "BACKGROUND=". The caption keeps
    // its blanks; the name loses only leading blanks.
    QString rest = withoutLeadingBlanks(line.mid(3));
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        g.GroupName = rest;
    } else {
        g.GroupName = withoutLeadingBlanks(rest.left(bar));
        rest = rest.mid(bar + 1);
        const qsizetype second = rest.indexOf(QLatin1Char('|'));
        if (second < 0) {
            g.Caption = rest;
        } else {
            g.Caption = rest.left(second);
            QString word = withoutLeadingBlanks(rest.mid(second + 1));
            if (UpperCaseStr(word.left(11)) == QLatin1String("BACKGROUND="))
                word = word.mid(11);
            uint32_t color = 0;
            try {
                if (ColorFromName(word, color)) {
                    g.HasBoxColor = true;
                    g.BoxColor = color;
                }
            } catch (const ConversionError&) {
                // An unknown box colour leaves the form's colour.
            }
        }
    }
    // A group is its own GroupIndex and sits in the scroll box. Controls that follow go into its
    // box until the close line.
    g.Label = g.Caption;
    const int index = int(r_.Items.size()) - 1;
    g.GroupIndex = index;
    g.ParentIndex = -1;
    openGroup_ = index;
    currentParent_ = index;
}

void Reader::closeGroup()
{
    if (openGroup_ < 0) {
        error(QStringLiteral("Line ") + QString::number(lineNo_)
              + QStringLiteral(".  Group close command encountered with no open group."));
        r_.InputError = 100;
        endAtOnce();
        return;
    }
    // RowCount keeps the rows counted while the group was open.
    r_.Items[openGroup_].Closed = true;
    openGroup_ = -1;
    currentParent_ = -1;
}

void Reader::addButtonGroup(const QString& line, bool checkBoxes, bool visible)
{
    // Button groups take no row and sit in the scroll box, even when a plain group is open.
    TFormItem& g = newItem(checkBoxes ? fkCheckGroup : fkRadioGroup, line);
    const int index = int(r_.Items.size()) - 1;
    g.InGroup = false;
    g.ParentIndex = -1;
    // The writer marks every line of a hidden button group, its head too;
    // such a group comes back hidden, and its marked lines as the buttons
    // and close they were.
    g.InitiallyVisible = visible;
    g.GroupIndex = index;
    g.IsRadio = !checkBoxes;
    // Three characters skip "*|{" or "*|(". The name runs up to the first "|" and the caption is
    // the rest.
    const QString head = line.mid(3);
    const qsizetype bar = head.indexOf(QLatin1Char('|'));
    g.GroupName = bar < 0 ? head : head.left(bar);
    g.Caption = bar < 0 ? QString() : head.mid(bar + 1);
    g.Label = g.Caption;

    const QChar closeChar = checkBoxes ? QLatin1Char('}') : QLatin1Char(')');
    // The block reads its own lines up to the close character. Empty lines and "**" lines are
    // skipped. At the end of the file the block just ends, with no message.
    while (!atEnd()) {
        QString text = nextLine();
        if (HasHiddenMark(text))
            text.remove(0, 3);
        if (text.isEmpty() || text.startsWith(QLatin1String("**")))
            continue;
        if (!text.startsWith(QLatin1String("*|"))) {
            error(QStringLiteral("Error in line ") + QString::number(lineNo_)
                  + QStringLiteral(".  Checkbox command expected."));
            r_.InputError = 100;
            break;
        }
        text = text.mid(2);
        if (text.startsWith(closeChar))
            break;
        const qsizetype captionEnd = text.indexOf(QLatin1Char('|'));
        // A button line needs a "|" after its caption; a line without one is passed over.
        if (captionEnd < 0)
            continue;
        if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('{'))
            || text.startsWith(QLatin1Char('('))) {
            error(QStringLiteral("Error in line ") + QString::number(lineNo_)
                  + QStringLiteral(".  Groups cannot be nested."));
            r_.InputError = 100;
            endAtOnce();
            break;
        }
        TGroupButton b;
        b.LineNo = lineNo_;
        b.Caption = text.left(captionEnd);
        QString rest = text.mid(captionEnd + 1);
        if (!checkBoxes) {
            // Only radio buttons read "//checked". Everything from the mark on is cut before the
            // names are split.
            const qsizetype mark = rest.indexOf(QLatin1String("//checked"));
            if (mark >= 0) {
                b.Marked = true;
                rest.truncate(mark);
            }
        }
        // Example "Opt|G1|_G2|": caption "Opt", names G1 (shown) and G2 (flag false). The trailing
        // empty piece is dropped. Names are cut to 60 before "_" is removed, so a "_" name keeps
        // 59.
        QStringList pieces = rest.split(QLatin1Char('|'));
        if (!pieces.isEmpty() && pieces.last().isEmpty())
            pieces.removeLast();
        // A button holds 20 names; further names are not read.
        for (const QString& piece : pieces) {
            if (b.GroupNames.size() >= MaxGroupNames)
                break;
            QString name = piece.left(GroupNameCapacity);
            const bool plain = !name.startsWith(QLatin1Char('_'));
            if (!plain)
                name.remove(0, 1);
            b.GroupNames << name;
            b.ShowFlags << plain;
            b.Targets << -1;
        }
        r_.Items[index].Buttons.append(b);
    }
    currentParent_ = index;
}

void Reader::checkGroupNames()
{
    // The first group of each name, found in one pass: a form of many
    // buttons costs no search of all its items per name.
    QHash<QString, int> groups;
    for (int i = 0; i < r_.Items.size(); ++i) {
        const TFormItem& it = r_.Items[i];
        if (it.Kind == fkGroup || it.Kind == fkCheckGroup || it.Kind == fkRadioGroup)
            groups.insert(UpperCaseStr(it.GroupName), std::min(i, groups.value(
                                                             UpperCaseStr(it.GroupName), i)));
    }
    auto find = [&groups](const QString& name) {
        return groups.value(UpperCaseStr(name), -1);
    };
    for (int i = 0; i < r_.Items.size(); ++i) {
        TFormItem& item = r_.Items[i];
        if (item.Kind != fkCheckGroup && item.Kind != fkRadioGroup)
            continue;
        for (int b = 0; b < item.Buttons.size(); ++b) {
            TGroupButton& button = item.Buttons[b];
            bool undefined = false;
            for (int n = 0; n < button.GroupNames.size(); ++n) {
                button.Targets[n] = find(button.GroupNames[n]);
                // Messages are given only while StopItem is below 0. The first button with an
                // undefined name sets it, so later undefined names stay -1 without a message. All
                // undefined names of that one button are reported.
                if (button.Targets[n] < 0 && r_.StopItem < 0) {
                    error(QStringLiteral("Group ") + button.GroupNames[n]
                          + QStringLiteral(" is not defined."));
                    r_.InputError = 100;
                    undefined = true;
                }
            }
            if (undefined) {
                r_.StopItem = i;
                r_.StopButton = b;
            }
        }
    }
}

// ------------------------------------------------------------------ items

void Reader::addPicture(const QString& line, bool link)
{
    TFormItem& p = newItem(link ? fkLinkPicture : fkPicture, line);
    QString data;
    if (link) {
        // "*|<APPLINK" is 10 characters, so "*|<APPLINK2>" gives link 2. Any other character, or
        // none, gives 99. The data follows the first ">".
        const QChar n = line.size() > 10 ? line[10] : QChar();
        p.LinkNumber = (n >= QLatin1Char('1') && n <= QLatin1Char('4')) ? n.unicode() - '0' : 99;
        const qsizetype gt = line.indexOf(QLatin1Char('>'));
        data = gt < 0 ? line.mid(10) : line.mid(gt + 1);
    } else {
        // Eleven characters skip "*|<PICTURE>".
        data = line.mid(11);
    }
    data = withoutLeadingBlanks(data);
    QString rest;
    if (data.startsWith(QLatin1Char('"'))) {
        const qsizetype close = data.indexOf(QLatin1Char('"'), 1);
        // With no closing quote the item stays in the list, its source empty, and the reading ends
        // with InputError 100.
        if (close < 0) {
            error(QStringLiteral("Missing quote character in ") + data.mid(1));
            r_.InputError = 100;
            return;
        }
        p.IsText = true;
        p.FileOrText = data.left(close + 1);
        p.PictureText = data.mid(1, close - 1);
        rest = data.mid(close + 1);
    } else {
        const qsizetype blank = data.indexOf(QLatin1Char(' '));
        p.FileOrText = blank < 0 ? data : data.left(blank);
        rest = blank < 0 ? QString() : data.mid(blank + 1);
    }
    // For a link picture, an align word counts only as the first or last word; the remaining words
    // form the argument. For a plain picture any align word counts, and the last one wins.
    QStringList words = UpperCaseStr(rest).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    uint8_t align = 1;
    if (link) {
        if (!words.isEmpty() && isAlignWord(words.first(), align))
            words.removeFirst();
        if (!words.isEmpty() && isAlignWord(words.last(), align))
            words.removeLast();
        p.Argument = words.join(QLatin1Char(' '));
    } else {
        for (const QString& w : words)
            isAlignWord(w, align);
    }
    p.PictureAlign = align;
    if (!p.IsText) {
        // The item is kept when its file is missing or not a regular file. Only the error and
        // InputError mark it.
        p.PicturePath = QFileInfo(resolvePath(p.FileOrText)).absoluteFilePath();
        if (existsButNotRegular(p.PicturePath)) {
            error(notRegularFileText(p.FileOrText));
            r_.InputError = 100;
        } else if (p.FileOrText.isEmpty() || !isFile(p.PicturePath)) {
            error(QStringLiteral("Figure file ") + p.FileOrText
                  + QStringLiteral(" was not found"));
            r_.InputError = 100;
        }
    }
}

void Reader::addTextItem(const QString& line)
{
    TFormItem& t = newItem(fkText, line);
    t.Ordinal = ++itemCounter_;
    // Fields are label|value|help after "*|*". With no "|" the item is a label alone. A help
    // number that cannot be read is ignored.
    QString rest = line.mid(3);
    const bool hasValue = rest.contains(QLatin1Char('|'));
    t.Label = takeField(rest);
    if (hasValue) {
        t.HasValue = true;
        const bool hasHelp = rest.contains(QLatin1Char('|'));
        t.TextValue = takeField(rest);
        t.BoxText = t.CleanText = t.TextValue;
        int help = 0;
        if (hasHelp && ParseWholeNumber(takeField(rest), help))
            t.BoxHelpNumber = help;
    }
}

void Reader::addValueItem(const QString& line)
{
    TFormItem& v = newItem(fkValue, line);
    v.Ordinal = ++itemCounter_;
    QString value;
    // A statement without "=" gives an empty text that does not convert.
    SplitStatement(statement_, v.VarName, value);
    // A value that is no number keeps its text; the line is then written
    // back as it stands until the user types a number.
    const TValueToken token = ReadValueToken(statement_);
    v.ValueText = token.Text;
    v.ValueConverts = token.Converts;
    v.Value = token.Converts ? token.Number : 0;

    // Fields after "*|": label|units1|units2|offset|factor|min|max|help|link. Example
    // "*|Temp|C|F|17.7778|1.8|0|100.0|12": deck 0 shows as 32 in system 2. The max "100.0" fixes
    // one decimal, and the help number is 12.
    QString rest = line.mid(2);
    v.Label = takeField(rest);
    v.Units1 = takeField(rest).left(UnitsCapacity);
    v.Units2 = takeField(rest).left(UnitsCapacity);
    bool ok = readReal(takeField(rest), v.Offset);
    ok = ok && readReal(takeField(rest), v.Factor);
    ok = ok && readReal(takeField(rest), v.MinValue);
    if (ok) {
        const QString maxField = trimmed(takeField(rest));
        v.Format = FormatFromMaxField(maxField);
        v.MaxTextLength = int(maxField.size());
        ok = readReal(maxField, v.MaxValue);
    }
    if (ok) {
        const QString help = trimmed(takeField(rest));
        if (!help.isEmpty())
            ok = ParseWholeNumber(help, v.HelpNumber);
    }
    if (ok && !rest.isEmpty())
        v.Link = ParseLinkField(rest);
    // An incomplete item stays in the list, and itemError ends the reading after this line.
    if (!ok) {
        v.Complete = false;
        itemError(v);
    }
}

void Reader::addListItem(const QString& line)
{
    TFormItem& l = newItem(fkList, line);
    l.Ordinal = ++itemCounter_;
    l.Units1 = l.Units2 = QStringLiteral(" ");
    bool ok = true;
    QString value;
    // The statement is either name = value, with the value as the lookup key, or an ASSIGN with a
    // file word as the key and a unit number after its first blank.
    if (SplitStatement(statement_, l.VarName, value)) {
        l.CurrentValue = value.left(CurrentValueCapacity);
    } else if (UpperCaseStr(statement_.left(6)) == QLatin1String("ASSIGN")) {
        l.VarName = statement_.left(6);
        l.IsAssign = true;
        value = trimmed(statement_.mid(6));
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        l.CurrentValue = (blank < 0 ? value : value.left(blank)).left(CurrentValueCapacity);
        ok = ParseWholeNumber(blank < 0 ? QString() : value.mid(blank + 1), l.UnitNumber);
    } else {
        ok = false;
    }

    // Fields after "*|<": label|list file|display column|value column|help|link.
    QString rest = line.mid(3);
    l.Label = takeField(rest);
    l.ListFile = takeField(rest);
    ok = ok && ParseWholeNumber(takeField(rest), l.DisplayColumn);
    ok = ok && ParseWholeNumber(takeField(rest), l.ValueColumn);
    if (ok) {
        const QString help = trimmed(takeField(rest));
        if (!help.isEmpty())
            ok = ParseWholeNumber(help, l.HelpNumber);
    }
    if (ok && !rest.isEmpty())
        l.Link = ParseLinkField(rest);
    if (!ok) {
        l.Complete = false;
        itemError(l);
        return;
    }
    // The list file is still read for an item that no control shows. The counter and the group row
    // that newItem added are given back.
    if (l.DisplayColumn < 1) {
        // Shown by no control: it takes no row and no number.
        --itemCounter_;
        if (l.GroupIndex >= 0)
            --r_.Items[l.GroupIndex].RowCount;
    }

    l.ListFilePath = QFileInfo(resolvePath(l.ListFile)).absoluteFilePath();
    // Forms name the same list file for many items: it is read once.
    auto cached = listFiles_.find(l.ListFilePath);
    if (cached == listFiles_.end()) {
        QStringList lines;
        int ioError = 0;
        if (l.ListFile.isEmpty() || !ReadListFile(l.ListFile, lines, &ioError)) {
            error(ioError < 0 ? notRegularFileText(l.ListFile)
                              : l.ListFile + QStringLiteral(" was not found"));
            r_.InputError = 100;
            return;
        }
        cached = listFiles_.insert(l.ListFilePath, lines);
        r_.ListFiles.insert(l.ListFilePath, lines);
    }
    if (l.DisplayColumn < 1)
        return;
    for (const QString& entry : *cached)
        l.Entries << ListField(entry, l.DisplayColumn);
    QString display;
    int index = 0;
    // The key is looked up in the value column and the display column's text is taken. With no
    // match the text is "not found" and the index 0, which becomes both the found and the selected
    // entry.
    LookupListLines(*cached, l.DisplayColumn, l.ValueColumn, l.CurrentValue, 0, display, index);
    l.CurrentValue = display.left(CurrentValueCapacity);
    l.FoundIndex = index;
    l.SelectedIndex = index;
}

void Reader::addFileItem(const QString& line)
{
    TFormItem& f = newItem(fkFile, line);
    f.Ordinal = ++itemCounter_;
    f.Units1 = f.Units2 = QStringLiteral(" ");
    f.VarName = QStringLiteral("ASSIGN");
    QString rest = line.mid(3);
    f.Label = takeField(rest);
    int help = 0;
    // A help number that cannot be read leaves it 0.
    if (ParseWholeNumber(takeField(rest), help))
        f.HelpNumber = help;
    const bool assign = SplitAssign(statement_, f.FileName, f.UnitNumber);
    // ReadFileName holds the name as read, and later the name as last written.
    f.ReadFileName = f.FileName;
    if (!assign) {
        f.Complete = false;
        itemError(f);
    }
}

}  // namespace

TFormReadResult ReadFormFile(const QString& fileName, const TFormSlots& formSlots,
                             const TReadProgress& progress)
{
    // Each call makes a new Reader, so no state passes between reads.
    Reader reader(fileName, formSlots, progress);
    return reader.run();
}

}  // namespace kvl
