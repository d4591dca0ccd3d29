// The pictures that input forms and their neighbours show, on every road
// that loads one: a form's picture and link picture, a link button's own
// bitmap, a project's picture in Select Project, and a link glyph chosen in
// Setup. Hostile pictures are refused with one message within the bound,
// and the form or dialog goes on without them.

#include "forms/FormControls.h"
#include "forms/Formik.h"
#include "forms/IndexDlg.h"
#include "shell/SetupDlg.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

#include "tests/support/PictureFiles.h"
#include "tests/support/ShellWindow.h"

using namespace kvl;

namespace {

enum Road { FormPicture, LinkPicture, LinkButton, ProjectPicture, LinkGlyph };

}  // namespace

class FormPicturesTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private:
    // Loads the picture file on the road; the form's window when the road
    // opens one.
    TFORMIKForm* Load(Road road, const QString& file)
    {
        switch (road) {
        case FormPicture:
        case LinkPicture:
        case LinkButton: {
            const QByteArray name = file.toLatin1();
            const QByteArray lines =
                road == FormPicture  ? "*|<PICTURE>" + name + "\r\nX = 1\r\n*|X|m|ft|0|1|0|10|0\r\n"
                : road == LinkPicture ? "*|<APPLINK3>" + name + " go\r\nX = 1\r\n*|X|m|ft|0|1|0|10|0\r\n"
                                      : "X = 1\r\n*|X|m|ft|0|1|0|10|0|APPLINK\\" + name + "|go\r\n";
            kvltest::WriteFile(W("PIC.KVD"), lines);
            window->ReadaFile(W("PIC.KVD"));
            return kvltest::ChildrenOf<TFORMIKForm>(*window).value(0);
        }
        case ProjectPicture: {
            kvltest::WriteFile(W("P.IDX"), "Project\r\ntwo\r\nthree\r\nA form\r\nA.KVD," + file.toLatin1()
                                               + "\r\n");
            kvltest::WriteFile(W("A.KVD"), "X = 1\r\n*|X|m|ft|0|1|0|10|0\r\n");
            TIndexDlg dialog(*window, window.get());
            dialog.IndexFile = W("P.IDX");
            dialog.FormActivate();
            dialog.theList->setCurrentRow(0);
            Shown = dialog.Image1->pixmap().size();
            return nullptr;
        }
        case LinkGlyph: {
            auto* button = window->SetupDlg->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
            script.answer(W(file));
            button->click();
            Shown = button->icon().availableSizes().value(0);
            return nullptr;
        }
        }
        return nullptr;
    }

    QSize Shown;

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init()
    {
        QVERIFY(FreshStart());
        QVERIFY(OpenWindow());
        Shown = QSize();
    }

    void hostilePicturesAreRefusedOnEveryRoad_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("kind");
        const QList<QPair<Road, const char*>> roads = {
            {FormPicture, "form picture"},
            {LinkPicture, "link picture"},
            {LinkButton, "link button bitmap"},
            {ProjectPicture, "project picture"},
            {LinkGlyph, "link glyph"},
        };
        const QList<QPair<kvltest::Hostile, const char*>> kinds = {
            {kvltest::Hostile::SparseBitmap, "sparse bitmap of 2.7 GB"},
            {kvltest::Hostile::FatPen, "fat-pen rectangles"},
            {kvltest::Hostile::LargePicture, "60-byte large picture"},
        };
        for (const auto& [road, roadName] : roads) {
            for (const auto& [kind, kindName] : kinds)
                QTest::addRow("%s, %s", roadName, kindName) << int(road) << int(kind);
        }
    }
    void hostilePicturesAreRefusedOnEveryRoad()
    {
        QFETCH(int, road);
        QFETCH(int, kind);
        const QString file = kvltest::HostileFileName(kvltest::Hostile(kind));
        QVERIFY(kvltest::WriteHostile(kvltest::Hostile(kind), W(file)));
        const kvltest::CpuTimer timer;
        TFORMIKForm* form = Load(Road(road), file);
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        // Named as the form, the index or the user named it.
        const QString name = road == LinkGlyph ? W(file) : file;
        QCOMPARE(kvltest::Messages(script),
                 QStringList{QStringLiteral("The picture ") + name
                             + QStringLiteral(" is too large to be shown.")});
        if (road <= LinkButton) {
            // The form opens with its other items.
            QVERIFY(form);
            QCOMPARE(form->Items.size(), road == LinkButton ? 1 : 2);
        } else if (road == ProjectPicture) {
            QVERIFY(Shown.isEmpty());
        }
    }

    // A picture within the bounds shows on every road, a metafile as a
    // form's picture as well.
    void picturesWithinTheBoundsShow_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("form picture, bitmap") << int(FormPicture) << "OK.BMP" << QSize(32, 16);
        QTest::newRow("form picture, metafile") << int(FormPicture) << "OK.WMF" << QSize(192, 96);
        QTest::newRow("project picture, bitmap") << int(ProjectPicture) << "OK.BMP" << QSize(32, 16);
        QTest::newRow("link glyph, bitmap") << int(LinkGlyph) << "OK.BMP" << QSize(16, 16);
    }
    void picturesWithinTheBoundsShow()
    {
        QFETCH(int, road);
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QVERIFY(file.endsWith(QLatin1String(".WMF"))
                    ? kvltest::WriteFile(W(file), kvltest::ShapesMetafile())
                    : kvltest::WriteBitmap(W(file), 32, 16));
        TFORMIKForm* form = Load(Road(road), file);
        QCOMPARE(kvltest::Messages(script), QStringList());
        if (road == FormPicture) {
            QVERIFY(form);
            QCOMPARE(form->Items[0]->PictureCtl->pixmap().size(), size);
        } else {
            QCOMPARE(Shown, size);
        }
    }
};

QTEST_MAIN(FormPicturesTest)
#include "formpictures_qtest.moc"
