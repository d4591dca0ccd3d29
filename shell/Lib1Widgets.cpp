/*
 * Checks a number typed into a dialog's edit box and loads pictures for display. A refused number
 * beeps and reselects the box, while an unreadable picture yields a null image and is reported
 * only when it is too large. The double overload delegates to the long double one.
 */
#include "shell/Lib1Widgets.h"

#include "platform/Picture.h"
#include "shell/logic/Lib1.h"

#include <QLineEdit>

namespace kvl {

void CheckEditValue(QLineEdit* edit, long double& value, bool& ok, int kind,
                    long double lowBound)
{
    // Only the first 255 characters are parsed.
    QString text = edit->text().left(255);
    // An empty box must fail the conversion like any other non-number.
    if (text.isEmpty())
        text = QStringLiteral(" ");
    long double x = 0;
    ok = ParseReal(text, x);
    // The bound itself is refused: with lowBound 0, typing 0 fails and 0.001 passes. With
    // ceAnyNumber, any parsed number is accepted.
    if (ok && kind == ceAboveLowBound && !(x > lowBound))
        ok = false;
    if (!ok) {
        ErrorBeep();
        edit->setFocus();
        edit->selectAll();
    }
    // A refused or unparsable entry always yields value 0.
    value = ok ? x : 0;
}

void CheckEditValue(QLineEdit* edit, double& value, bool& ok, int kind, double lowBound)
{
    long double x = 0;
    CheckEditValue(edit, x, ok, kind, lowBound);
    // The long double result, already 0 on failure, is narrowed to double.
    value = double(x);
}

QImage LoadPictureOrTell(const QString& path, double dpi, const QString& shownName)
{
    PictureFile picture;
    const PictureResult loaded = LoadPictureFile(path, dpi, picture);
    // Only TooLarge is reported to the user; every other failure returns a null image silently.
    if (loaded == PictureResult::TooLarge)
        ShowKindMessage(PictureMessage(loaded, shownName), mkError, true);
    return loaded == PictureResult::Ok ? std::move(picture.Image) : QImage();
}

}  // namespace kvl
