// The font table: every face of the Windows platform comes out as an
// installed font of its kind, so that fixed-pitch text keeps its columns.

#include "platform/Fonts.h"

#include <QFontInfo>
#include <QRawFont>
#include <QtTest>

class FontsTest : public QObject {
    Q_OBJECT

private slots:
    void facesMapToInstalledFonts_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("fixedPitch");
        const QString mono = "Liberation Mono", sans = "Liberation Sans",
                      serif = "Liberation Serif";
        QTest::newRow("MS LineDraw") << "MS LineDraw" << mono << true;
        QTest::newRow("Courier New") << "Courier New" << mono << true;
        QTest::newRow("Terminal") << "Terminal" << mono << true;
        QTest::newRow("System, any case") << " system " << mono << true;
        QTest::newRow("Arial") << "Arial" << sans << false;
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << sans << false;
        QTest::newRow("Times New Roman") << "Times New Roman" << serif << false;
        QTest::newRow("Century Schoolbook") << "Century Schoolbook" << serif << false;
        QTest::newRow("Bookman Old Style") << "BOOKMAN OLD STYLE" << serif << false;
        QTest::newRow("Symbol") << "Symbol" << "Standard Symbols PS" << false;
    }
    void facesMapToInstalledFonts()
    {
        QFETCH(QString, face);
        QFETCH(QString, installed);
        QFETCH(bool, fixedPitch);
        QCOMPARE(kvl::InstalledFace(face), installed);
        // The font is really there (the build's packages), of its kind.
        const QFontInfo info(kvl::FaceFont(face, 10));
        QVERIFY2(info.family().startsWith(installed), qPrintable(info.family()));
        QCOMPARE(info.fixedPitch(), fixedPitch);
        QCOMPARE(info.pointSize(), 10);
    }

    void otherNamesPassThrough()
    {
        QCOMPARE(kvl::InstalledFace("DejaVu Sans"), QString("DejaVu Sans"));
        QCOMPARE(kvl::InstalledFace(""), QString());
    }

    void symbolFaceHasGreekWhereWindowsHasIt()
    {
        // The Windows Symbol font draws an alpha for "a": the stand-in is
        // a symbol-encoded font with a glyph of its own there.
        const QRawFont symbol = QRawFont::fromFont(kvl::FaceFont("Symbol", 12));
        const QRawFont sans = QRawFont::fromFont(kvl::FaceFont("Arial", 12));
        QVERIFY(symbol.isValid());
        QVERIFY(symbol.supportsCharacter(QChar('a')));
        QVERIFY(symbol.familyName() != sans.familyName());
    }
};

QTEST_MAIN(FontsTest)
#include "Fonts_qtest.moc"
