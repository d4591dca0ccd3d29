// The diagram window with bitmaps and Windows metafiles: shown, printed to
// PDF through the dialog seam and read back, written back by Save As.

#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/Diagramf.h"

#include <QLabel>
#include <QMdiArea>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PdfText.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WmfFixture.h"

#include <memory>

using namespace kvl;

namespace {

// The bounding box of the pixels near a colour, in the image's pixels.
QRect Area(const QImage& image, QRgb colour)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 60 && qAbs(qGreen(p) - qGreen(colour)) < 60
                && qAbs(qBlue(p) - qBlue(colour)) < 60)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

}  // namespace

class DiagramTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    TDiagramForm* Diagram() const
    {
        return kvltest::ChildrenOf<TDiagramForm>(*window).value(0);
    }

    // Prints the window chosen in the print dialog (the active one) to a PDF
    // file through the seam.
    void PrintTo(const QString& pdf)
    {
        script.answer(pdf);
        window->PrintSetup1->trigger();
        script.answer(QStringLiteral("OK"));
        window->Print1->trigger();
    }

    // The header's left edge on page 1, in points: pictures print there.
    static double PrintLeftOf(const QString& pdf)
    {
        for (const kvltest::PdfWord& word : kvltest::PdfWords(pdf)) {
            if (word.text == QLatin1String("KVLSHELL"))
                return word.xMin;
        }
        return -1;
    }

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(OpenWindow());
    }

    void metafileShowsItsShapesFilled()
    {
        const QByteArray wmf = kvltest::ShapesMetafile();
        QVERIFY(kvltest::WriteFile(W("RUN.DCK"), "* deck\r\n"));
        QVERIFY(kvltest::WriteFile(W("RUN.WMF"), wmf));
        window->ReadaFile(W("RUN.DCK"));
        QVERIFY(script.records().isEmpty());
        TDiagramForm* diagram = Diagram();
        QVERIFY(diagram);
        QVERIFY(window->Diagram1->isEnabled());
        QVERIFY(window->Diagram1->text().endsWith(QLatin1String("RUN.WMF")));
        // Two by one inches in the placeable header.
        const double dpi = diagram->Image->logicalDpiX();
        const QImage& shown = diagram->Picture;
        QCOMPARE(shown.size(), QSize(qRound(2 * dpi), qRound(dpi)));
        QCOMPARE(diagram->Image->size(), shown.size());
        const auto at = [&](double x, double y) {
            return shown.pixel(int(x * shown.width() / 200), int(y * shown.height() / 100));
        };
        QCOMPARE(at(50, 50), qRgb(255, 0, 0));    // inside the rectangle
        QCOMPARE(at(150, 50), qRgb(0, 0, 255));   // inside the ellipse
        QCOMPARE(at(3, 3), qRgb(255, 255, 255));  // the header's margin
        QCOMPARE(at(112, 12), qRgb(255, 255, 255));  // outside the ellipse's curve

        // Save As writes the file's own bytes.
        window->mdiArea()->setActiveSubWindow(diagram);
        script.answer(W("copy.wmf"));
        window->Saveas1->trigger();
        QCOMPARE(kvltest::ReadFile(W("copy.wmf")), wmf);
    }

    void damagedMetafileIsReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray wmf = kvltest::ShapesMetafile();
        QTest::newRow("cut short") << wmf.left(60);
        QTest::newRow("not a metafile") << QByteArray(300, 'x');
        QTest::newRow("empty") << QByteArray();
        QByteArray huge = wmf;
        huge[14] = 1;   // one unit per inch: a picture of 200 inches
        huge[15] = 0;
        huge[20] = char(huge[20] ^ 100 ^ 1);   // the header's checksum
        QTest::newRow("header of 200 inches") << huge;
    }
    void damagedMetafileIsReported()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(kvltest::WriteFile(W("BAD.WMF"), bytes));
        window->ReadaFile(W("BAD.WMF"));
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(script.records().first().text,
                 QStringLiteral("The picture ") + W("BAD.WMF")
                     + QStringLiteral(" could not be read."));
        QVERIFY(!Diagram());
        QVERIFY(!window->Diagram1->isEnabled());
        // The shell goes on: a good metafile opens next.
        QVERIFY(kvltest::WriteFile(W("GOOD.WMF"), kvltest::ShapesMetafile()));
        window->ReadaFile(W("GOOD.WMF"));
        QVERIFY(Diagram());
        QCOMPARE(script.records().size(), 1);
    }

    void diagramsPrintToPdf()
    {
        // A bitmap of 1 x 0.5 inches on the screen and the metafile of 2 x 1
        // inches, each printed at its size in inches at the left print
        // position.
        QImage bitmap(96, 48, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        QVERIFY(bitmap.save(W("PIC.BMP"), "BMP"));
        window->ReadaFile(W("PIC.BMP"));
        QVERIFY(Diagram());
        const double dpi = Diagram()->Image->logicalDpiX();
        PrintTo(W("bitmap.pdf"));
        QCOMPARE(kvltest::PdfImageCount(W("bitmap.pdf")), 1);
        const QImage page = kvltest::PdfPageImage(W("bitmap.pdf"), 1, 72);
        QVERIFY(!page.isNull());
        // The job takes an eleventh of the printable height for an inch.
        const double inch =
            sharedPrinter().pageLayout().paintRect(QPageLayout::Point).height() / 11.0;
        const QRect red = Area(page, qRgb(255, 0, 0));
        QVERIFY(qAbs(red.width() - 96 * inch / dpi) <= 1.5);
        QVERIFY(qAbs(red.height() - 48 * inch / dpi) <= 1.5);
        const double left = PrintLeftOf(W("bitmap.pdf"));
        QVERIFY2(qAbs(red.left() - left) <= 1.5, qPrintable(QString::number(left)));

        QVERIFY(kvltest::WriteFile(W("SHAPES.WMF"), kvltest::ShapesMetafile()));
        window->ReadaFile(W("SHAPES.WMF"));
        PrintTo(W("metafile.pdf"));
        // Vectors: no raster image in the document.
        QCOMPARE(kvltest::PdfImageCount(W("metafile.pdf")), 0);
        const QImage vectors = kvltest::PdfPageImage(W("metafile.pdf"), 1, 72);
        const QRect rect = Area(vectors, qRgb(255, 0, 0));
        const QRect ellipse = Area(vectors, qRgb(0, 0, 255));
        // The 0.8 inch shapes (less their black borders) are centred half
        // an inch and one and a half inches right of the print position.
        const double metafileLeft = PrintLeftOf(W("metafile.pdf"));
        const auto centre = [](const QRect& r) { return (r.left() + r.right() + 1) / 2.0; };
        QVERIFY2(qAbs(rect.width() - 0.8 * inch) <= 3, qPrintable(QString::number(rect.width())));
        QVERIFY(qAbs(ellipse.width() - 0.8 * inch) <= 3);
        QVERIFY(qAbs(centre(rect) - metafileLeft - 0.5 * inch) <= 1.5);
        QVERIFY(qAbs(centre(ellipse) - metafileLeft - 1.5 * inch) <= 1.5);
    }
};

QTEST_MAIN(DiagramTest)
#include "diagram_qtest.moc"
