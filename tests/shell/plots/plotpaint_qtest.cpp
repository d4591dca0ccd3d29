// The plot window keeps its finished plot in a picture: Plot Setup's OK draws
// the data once, exposing and dragging show the picture again, and only a
// change of the plot draws the data anew. The picture is the plot.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/plots/PlotCanvasQt.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kvl::ScriptedDialogs;
using kvl::TPlotForm;
using kvl::TPlotSetup;

class PlotPaintTest : public QObject {
    Q_OBJECT

private:
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;
    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;

private slots:
    void initTestCase() { kvl::setDialogs(&dialogs_); }
    void cleanupTestCase() { kvl::setDialogs(nullptr); }

    void dataAreDrawnOnlyWhenThePlotChanges()
    {
        QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/EXAMPLE.PLT"),
                            dir_.filePath(QStringLiteral("RUN.PLT"))));
        QVERIFY(kvltest::WriteFile(dir_.filePath(QStringLiteral("RUN.DCK")), "END\r\n"));
        TPlotSetup setup(host_);
        setup.PlotFile = dir_.filePath(QStringLiteral("RUN.DCK"));
        setup.Overlay = false;
        dialogs_.answerWith([&](const ScriptedDialogs::Record&, QDialog*) {
            QTest::mouseClick(setup.OKBtn, Qt::LeftButton);
            return QString();
        });
        setup.Run();
        std::unique_ptr<TPlotForm> plot(setup.MadePlot);
        QVERIFY(plot);
        QVERIFY(QTest::qWaitForWindowExposed(plot.get()));
        QCoreApplication::processEvents();
        // Drawn by OK; a window manager that gives the new window another
        // size may have it drawn once more, for a surface beyond the picture.
        const int drawn = plot->Renders;
        QVERIFY(drawn == 1 || (drawn == 2 && QGuiApplication::platformName() != "offscreen"));

        // Exposes and repaints show the picture.
        QWidget* surface = plot->Surface();
        surface->repaint();
        surface->update();
        QCoreApplication::processEvents();
        QCOMPARE(plot->Renders, drawn);

        // What the window shows is the plot as drawn directly.
        const QImage shown = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage direct(shown.size(), QImage::Format_RGB32);
        direct.fill(surface->palette().color(QPalette::Window));
        {
            QPainter painter(&direct);
            kvl::TQtPlotCanvas canvas(painter, QRegion(direct.rect()));
            kvl::DisplayPlot(plot->PlotDef, plot->Frame, canvas);
        }
        QCOMPARE(shown, direct);

        // Dragging the frame draws its outline over the picture; letting go
        // moves the plot, which is drawn anew.
        const QPoint inside = plot->PlotArea.center();
        QTest::mousePress(surface, Qt::LeftButton, {}, inside);
        QTest::mouseMove(surface, inside + QPoint(20, 10));
        surface->repaint();
        QCOMPARE(plot->Renders, drawn);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, inside + QPoint(20, 10));
        QCoreApplication::processEvents();
        QCOMPARE(plot->Renders, drawn + 1);
        QCOMPARE(plot->Frame.Left, 120);

        // A change of the plot record is drawn.
        plot->PlotDef.Lines[0].ColorIndex = 2;
        plot->PlotChanged();
        surface->repaint();
        QCOMPARE(plot->Renders, drawn + 2);
    }
};

QTEST_MAIN(PlotPaintTest)
#include "plotpaint_qtest.moc"
