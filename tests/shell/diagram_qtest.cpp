// The diagram window with bitmaps and Windows metafiles: shown, printed to
// PDF through the dialog seam and read back, written back by Save As.

#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/Diagramf.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/PdfText.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WmfFixture.h"

#include <memory>

#include <sys/stat.h>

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

using kvltest::WmfWriter;

// A bitmap file: its header in front of a bitmap of header, colour table
// and bits.
QByteArray BitmapFile(const QByteArray& dib, int bitsAt)
{
    return QByteArray("BM") + WmfWriter::Dword(uint32_t(14 + dib.size())) + WmfWriter::Dword(0)
           + WmfWriter::Dword(uint32_t(14 + bitsAt)) + dib;
}

// 64 x 32 pixels of 8 bits in runs: each row a run of red and one of blue.
QByteArray RunLengthBitmap()
{
    QByteArray runs;
    for (int y = 0; y < 32; ++y)
        runs += QByteArray("\x28\x00\x18\x01\x00\x00", 6);
    runs += QByteArray("\x00\x01", 2);
    const QByteArray palette = WmfWriter::Dword(0x00FF0000) + WmfWriter::Dword(0x000000FF);
    const QByteArray header =
        kvltest::DibHeader(64, 32, 8, 1, 2, uint32_t(runs.size()));
    return BitmapFile(header + palette + runs, int(header.size() + palette.size()));
}

// 4 x 2 pixels of 32 bits with an alpha channel (a version 4 header with
// bit fields), half transparent green.
QByteArray AlphaBitmap()
{
    QByteArray header = WmfWriter::Dword(108) + WmfWriter::Dword(4) + WmfWriter::Dword(2)
                        + WmfWriter::Word(1) + WmfWriter::Word(32) + WmfWriter::Dword(3)
                        + WmfWriter::Dword(32) + WmfWriter::Dword(2835) + WmfWriter::Dword(2835)
                        + WmfWriter::Dword(0) + WmfWriter::Dword(0)
                        + WmfWriter::Dword(0x00FF0000) + WmfWriter::Dword(0x0000FF00)
                        + WmfWriter::Dword(0x000000FF) + WmfWriter::Dword(0xFF000000)
                        + WmfWriter::Dword(0x73524742);
    header += QByteArray(108 - header.size(), '\0');
    QByteArray bits;
    for (int i = 0; i < 8; ++i)
        bits += WmfWriter::Dword(0x8000FF00);
    return BitmapFile(header + bits, int(header.size()));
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
    }

    // What each fixture shows, on the screen and on paper alike: a colour
    // whose area has the same size in inches on both, and points of that
    // area (as fractions of it) that must show a colour.
    void metafileShowsAndPrints_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QSizeF>("inches");   // the colour's area
        QTest::addColumn<QList<QPointF>>("probes");
        QTest::addColumn<QList<QColor>>("expected");
        QTest::addColumn<int>("images");      // raster images in the PDF
        // The V of a wide pen: its inside stays white, though a red brush
        // is selected.
        QTest::newRow("open polyline")
            << kvltest::PolylineMetafile() << QColor(kvltest::kBlue) << QSizeF(1.64, 0.84)
            << QList<QPointF>{{0.5, 0.3}, {0.2, 0.9}, {0.5, 0.97}}
            << QList<QColor>{kvltest::kWhite, kvltest::kWhite, kvltest::kBlue} << 0;
        // The bitmap's four squares over the right half, rows top down.
        QTest::newRow("bitmap record")
            << kvltest::BitmapMetafile() << QColor(kvltest::kRed) << QSizeF(0.5, 0.5)
            << QList<QPointF>{{1.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}}
            << QList<QColor>{kvltest::kGreen, kvltest::kBlue, kvltest::kWhite} << 1;
        // A half-inch square in English units (y upwards), and one in an
        // isotropic window kept square, an inch to the right of the frame's
        // left edge: 0.75 inch from the first.
        QTest::newRow("mapping modes")
            << kvltest::MappingMetafile() << QColor(kvltest::kGreen) << QSizeF(0.5, 0.5)
            << QList<QPointF>{{2, -0.25}, {0.5, 0.5}, {3.2, 0.5}}
            << QList<QColor>{kvltest::kRed, kvltest::kGreen, kvltest::kWhite} << 0;
    }
    void metafileShowsAndPrints()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, colour);
        QFETCH(QSizeF, inches);
        QFETCH(QList<QPointF>, probes);
        QFETCH(QList<QColor>, expected);
        QFETCH(int, images);
        QVERIFY(kvltest::WriteFile(W("PIC.WMF"), bytes));
        window->ReadaFile(W("PIC.WMF"));
        QVERIFY(script.records().isEmpty());
        QVERIFY(Diagram());
        const double dpi = Diagram()->Image->logicalDpiX();
        // The colour's area, in inches (a tenth of an inch for what the
        // printer's image compression blurs), and the probes around it.
        const auto check = [&](const QImage& image, const QRect& area, double perInch) {
            QVERIFY2(qAbs(area.width() / perInch - inches.width()) <= 0.1,
                     qPrintable(QString::number(area.width() / perInch)));
            QVERIFY2(qAbs(area.height() / perInch - inches.height()) <= 0.1,
                     qPrintable(QString::number(area.height() / perInch)));
            for (qsizetype i = 0; i < probes.size(); ++i) {
                const QPoint p(int(area.left() + probes[i].x() * area.width()),
                               int(area.top() + probes[i].y() * area.height()));
                const QRgb pixel = image.pixel(p);
                QVERIFY2(qAbs(qRed(pixel) - expected[i].red()) < 60
                             && qAbs(qGreen(pixel) - expected[i].green()) < 60
                             && qAbs(qBlue(pixel) - expected[i].blue()) < 60,
                         qPrintable(QStringLiteral("probe %1 at %2,%3: %4")
                                        .arg(i).arg(p.x()).arg(p.y())
                                        .arg(QColor(pixel).name())));
            }
        };
        const QImage& shown = Diagram()->Picture;
        check(shown, Area(shown, colour.rgb()), dpi);

        PrintTo(W("pic.pdf"));
        QCOMPARE(kvltest::PdfImageCount(W("pic.pdf")), images);
        const QImage page = kvltest::PdfPageImage(W("pic.pdf"), 1, 144);
        QVERIFY(!page.isNull());
        // The job takes an eleventh of the printable height for an inch.
        const double inch =
            sharedPrinter().pageLayout().paintRect(QPageLayout::Point).height() / 11.0 * 2;
        check(page, Area(page, colour.rgb()), inch);
    }

    void latin1TextShowsAndPrints()
    {
        QVERIFY(kvltest::WriteFile(W("TEXT.WMF"), kvltest::TextMetafile()));
        window->ReadaFile(W("TEXT.WMF"));
        QVERIFY(script.records().isEmpty());
        QVERIFY(Diagram());
        // Black ink in the picture's top half, where the first line stands.
        const QImage& shown = Diagram()->Picture;
        const QRect ink = Area(shown, qRgb(0, 0, 0));
        QVERIFY(!ink.isEmpty());
        QVERIFY(ink.top() >= 8 && ink.left() >= 8);
        // On paper the text is text, degree sign and all, twice.
        PrintTo(W("text.pdf"));
        const QString text = kvltest::PdfText(W("text.pdf"));
        QVERIFY2(text.contains(QStringLiteral("T = 20 \u00B0C")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("\u00B0")), 2);
        QCOMPARE(kvltest::PdfImageCount(W("text.pdf")), 0);
    }

    // A font of another character set reads its bytes in that set's code
    // page: 0xCF 0xF0 0xE8 spell the Cyrillic "Pri" (U+041F U+0440 U+0438).
    void textInTheFontsCharacterSet()
    {
        kvltest::WmfWriter w;
        w.WindowExt(200, 100);
        w.Font(-20, "Arial", 204);
        w.Select(0);
        w.TextOut(10, 10, "\xCF\xF0\xE8");
        QVERIFY(kvltest::WriteFile(W("CYR.WMF"), w.File(200, 100, 100, 1)));
        window->ReadaFile(W("CYR.WMF"));
        QVERIFY(Diagram());
        PrintTo(W("cyr.pdf"));
        const QString text = kvltest::PdfText(W("cyr.pdf"));
        QVERIFY2(text.contains(QStringLiteral("\u041F\u0440\u0438")), qPrintable(text));
    }

    // Text that once was read as markup naming a file: drawn as the
    // characters it holds; the FIFO it names is never opened (opening it
    // would wait for ever).
    void markupInTextIsOnlyText()
    {
        const QString fifo = W("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(kvltest::WriteFile(W("MARKUP.WMF"),
                                   kvltest::InjectionMetafile(QFile::encodeName(fifo))));
        window->ReadaFile(W("MARKUP.WMF"));
        QVERIFY(script.records().isEmpty());
        QVERIFY(Diagram());
        QVERIFY(!Area(Diagram()->Picture, qRgb(0, 0, 0)).isEmpty());
        PrintTo(W("markup.pdf"));
        QVERIFY(kvltest::PdfText(W("markup.pdf")).contains(QStringLiteral("</text><image")));
    }

    void damagedAndOversizedMetafilesAreReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize");  // the file grown to this size
        QTest::addColumn<QString>("message");
        const QString unreadable = QStringLiteral(" could not be read.");
        const QString tooLarge = QStringLiteral(" is too large to be shown.");
        QTest::newRow("cut short") << kvltest::CutShortMetafile() << qint64(0) << unreadable;
        QTest::newRow("record longer than the file")
            << kvltest::LongRecordMetafile() << qint64(0) << unreadable;
        QTest::newRow("not a metafile") << QByteArray(300, 'x') << qint64(0) << unreadable;
        QTest::newRow("empty") << QByteArray() << qint64(0) << unreadable;
        // 200 units at one unit per inch: 19 200 pixels wide.
        QTest::newRow("200 inches wide")
            << kvltest::WmfWriter().File(200, 100, 1, 0) << qint64(0) << tooLarge;
        QTest::newRow("over 64 MB")
            << kvltest::ShapesMetafile() << qint64(64 * 1024 * 1024 + 1) << tooLarge;
        // Five million records that change nothing.
        kvltest::WmfWriter many;
        many.WindowExt(10, 10);
        QByteArray file = many.File(10, 10, 96, 0);
        const QByteArray save = kvltest::WmfWriter::Dword(3) + kvltest::WmfWriter::Word(0x001E);
        file.insert(file.size() - 6, save.repeated(5'000'000));
        file.replace(22 + 6, 4, kvltest::WmfWriter::Dword(uint32_t((file.size() - 22) / 2)));
        QTest::newRow("five million records") << file << qint64(0) << tooLarge;
    }
    void damagedAndOversizedMetafilesAreReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, message);
        QVERIFY(kvltest::WriteFile(W("BAD.WMF"), bytes));
        if (sparseSize > 0)
            QVERIFY(QFile::resize(W("BAD.WMF"), sparseSize));
        QElapsedTimer timer;
        timer.start();
        window->ReadaFile(W("BAD.WMF"));
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(kvltest::Messages(script),
                 QStringList{QStringLiteral("The picture ") + W("BAD.WMF") + message});
        QVERIFY(!Diagram());
        QVERIFY(!window->Diagram1->isEnabled());
        // The shell goes on: a good metafile opens next.
        QVERIFY(kvltest::WriteFile(W("GOOD.WMF"), kvltest::ShapesMetafile()));
        window->ReadaFile(W("GOOD.WMF"));
        QVERIFY(Diagram());
        QCOMPARE(script.records().size(), 1);
    }

    // Every hostile picture on both roads to the diagram window, a deck
    // with the picture beside it and File > Open of the picture: refused by
    // one message within the bound, without the memory a body would take,
    // and the shell goes on.
    void hostilePicturesAreRefusedOnEveryRoad_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("besideDeck");
        const QList<QPair<kvltest::Hostile, const char*>> kinds = {
            {kvltest::Hostile::SparseBitmap, "sparse bitmap of 2.7 GB"},
            {kvltest::Hostile::FatPen, "fat-pen rectangles"},
            {kvltest::Hostile::FatPenPies, "fat-pen pies"},
            {kvltest::Hostile::LargePicture, "60-byte large picture"},
        };
        for (const auto& [kind, name] : kinds) {
            QTest::addRow("%s beside a deck", name) << int(kind) << true;
            QTest::addRow("%s by File > Open", name) << int(kind) << false;
        }
    }
    void hostilePicturesAreRefusedOnEveryRoad()
    {
        QFETCH(int, kind);
        QFETCH(bool, besideDeck);
        const QString file = kvltest::HostileFileName(kvltest::Hostile(kind));
        const QString picture = W(file);
        QVERIFY(kvltest::WriteHostile(kvltest::Hostile(kind), picture));
        const QString deck = W(file.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".DCK"));
        QVERIFY(kvltest::WriteFile(deck, "* deck\r\n"));
        const kvltest::CpuTimer timer;
        if (besideDeck) {
            window->ReadaFile(deck);
        } else {
            script.answer(picture);
            window->Open1->trigger();
        }
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(kvltest::Messages(script),
                 QStringList{QStringLiteral("The picture ") + picture
                             + QStringLiteral(" is too large to be shown.")});
        QVERIFY(!Diagram());
        QVERIFY(!window->Diagram1->isEnabled());
        QCOMPARE(kvltest::ChildrenOf<TChildForm>(*window).size(), besideDeck ? 1 : 0);
        // The shell goes on: a good picture opens next.
        QVERIFY(kvltest::WriteFile(W("GOOD.WMF"), kvltest::ShapesMetafile()));
        window->ReadaFile(W("GOOD.WMF"));
        QVERIFY(Diagram());
    }

    // Save As writes the picture's file as it was read, whatever its kind,
    // compression or depth; the copy opens as the same picture and saves
    // the same bytes again.
    void saveAsWritesTheFileByteForByte_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("depth");  // of the picture shown, for bitmaps
        QTest::newRow("metafile") << QStringLiteral(".WMF") << kvltest::ShapesMetafile() << 0;
        QTest::newRow("run-length bitmap") << QStringLiteral(".BMP") << RunLengthBitmap() << 8;
        QTest::newRow("32-bit bitmap with alpha")
            << QStringLiteral(".BMP") << AlphaBitmap() << 32;
    }
    void saveAsWritesTheFileByteForByte()
    {
        QFETCH(QString, extension);
        QFETCH(QByteArray, bytes);
        QFETCH(int, depth);
        QVERIFY(kvltest::WriteFile(W("PIC") + extension, bytes));
        window->ReadaFile(W("PIC") + extension);
        QVERIFY(Diagram());
        const QImage shown = Diagram()->Picture;
        if (depth == 8)
            QCOMPARE(QImage::fromData(bytes, "BMP").format(), QImage::Format_Indexed8);
        if (depth == 32)
            QVERIFY(QImage::fromData(bytes, "BMP").hasAlphaChannel());
        QString previous = W("PIC") + extension;
        for (const QString& copy : {W("copy1") + extension, W("copy2") + extension}) {
            window->MdiArea()->setActiveSubWindow(Diagram());
            script.answer(copy);
            window->Saveas1->trigger();
            QCOMPARE(kvltest::ReadFile(copy), bytes);
            QCOMPARE(kvltest::ReadFile(previous), bytes);
            // Closed and opened again from the copy: the same picture.
            Diagram()->close();
            QTRY_VERIFY(!Diagram());
            window->ReadaFile(copy);
            QVERIFY(Diagram());
            QCOMPARE(Diagram()->Picture, shown);
            previous = copy;
        }
        QVERIFY(script.records().size() == 2);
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
