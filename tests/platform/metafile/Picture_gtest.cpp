// The picture loader: what it shows, what it refuses by the header before
// reading the body, and memory that cannot be had, which makes a picture too
// large instead of ending the program.

#include "platform/Picture.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/GuiApplication.h"
#include "tests/support/PictureFiles.h"

#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kvl::LoadPictureFile;
using kvl::PictureFile;
using kvl::PictureResult;

namespace {

// This program started again by LoadsUnderAnAddressSpaceLimit: it loads the
// picture that KVL_PICTURE_CHILD names under the limit its parent set, and
// ends with 10 + the result, before any test runs.
const int kChild = [] {
    // Runs during static initialisation, so a child started under a limit loads its picture before
    // main and before gtest sees any test. Without the variable the value is 0 and the normal run
    // goes on.
    const QByteArray path = qgetenv("KVL_PICTURE_CHILD");
    if (path.isEmpty())
        return 0;
    PictureFile picture;
    // _Exit ends the process at once, without destructors or exit handlers. The parent reads 10 +
    // the result from the exit status and compares it with its case.
    std::_Exit(10 + int(LoadPictureFile(QString::fromLocal8Bit(path), 96, picture)));
}();

// On Linux ru_maxrss is the peak resident set in kilobytes. The check against 512 * 1024 therefore
// means 524 288 KB, or 512 MB, over every case of the run.
long PeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(PictureLoader, ShowsWhatIsWithinTheBoundsAndRefusesTheRestByItsHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using kvltest::WriteFile;
    using R = PictureResult;
    // Each case names itself for the trace and writes its file under the given name. It gives the
    // result expected at 96 per inch and, for Ok, the size the image must have.
    const struct {
        const char* name;
        QString file;
        std::function<bool(const QString&)> write;
        PictureResult result;
        QSize size;  // shown, when it is
    } cases[] = {
        {"bitmap", "SMALL.BMP", [](const QString& p) { return kvltest::WriteBitmap(p, 300, 200); },
         R::Ok, {300, 200}},
        {"metafile", "SHAPES.WMF",
         [](const QString& p) { return WriteFile(p, kvltest::ShapesMetafile()); }, R::Ok,
         {192, 96}},
        {"sparse bitmap of 30 000 px a side, 2.7 GB",
         "HUGE.BMP", [](const QString& p) { return kvltest::WriteBitmap(p, 30000, 30000); },
         R::TooLarge, {}},
        {"bitmap of 16 385 x 1 px", "WIDE.BMP",
         [](const QString& p) { return kvltest::WriteBitmap(p, 16385, 1); }, R::TooLarge, {}},
        {"bitmap of 7 072 x 7 072 px, over 50 million", "MANY.BMP",
         [](const QString& p) { return kvltest::WriteBitmap(p, 7072, 7072); }, R::TooLarge, {}},
        {"bitmap of 10 x 10 px in a file of 300 MB", "LONG.BMP",
         [](const QString& p) {
             // The same header alone is the damaged bitmap below. Here resize stretches the file
             // to 300 << 20 = 314 572 800 bytes, and the expected result becomes too large
             // instead.
             return WriteFile(p, kvltest::BitmapHeader(10, 10)) && QFile::resize(p, 300 << 20);
         },
         R::TooLarge, {}},
        {"PNG of 20 000 x 2 px", "WIDE.PNG",
         [](const QString& p) {
             // The image is 20 000 px wide, beyond the 16 385 px of the wide bitmap, yet only 40
             // 000 px in all, so its width alone makes it too large.
             QImage image(20000, 2, QImage::Format_RGB32);
             image.fill(Qt::red);
             return image.save(p, "PNG");
         },
         R::TooLarge, {}},
        {"60-byte metafile of 16 384 units a side at 96 per inch", "LARGE.WMF",
         [](const QString& p) { return kvltest::WriteHostile(kvltest::Hostile::LargePicture, p); },
         R::TooLarge, {}},
        {"metafile whose pen paints the picture 20 000 times", "FATPEN.WMF",
         [](const QString& p) { return kvltest::WriteHostile(kvltest::Hostile::FatPen, p); },
         R::TooLarge, {}},
        {"metafile of over 64 MB", "LONG.WMF",
         [](const QString& p) {
             // 65 << 20 = 68 157 440 bytes, just over 64 << 20 = 67 108 864, behind a metafile
             // that would otherwise be shown.
             return WriteFile(p, kvltest::ShapesMetafile()) && QFile::resize(p, 65 << 20);
         },
         R::TooLarge, {}},
        {"damaged bitmap", "BAD.BMP",
         [](const QString& p) { return WriteFile(p, kvltest::BitmapHeader(10, 10)); },
         R::Unreadable, {}},
        {"no picture", "TEXT.BMP", [](const QString& p) { return WriteFile(p, "just text\r\n"); },
         R::Unreadable, {}},
        {"damaged metafile", "CUT.WMF",
         [](const QString& p) { return WriteFile(p, kvltest::CutShortMetafile()); },
         R::Unreadable, {}},
        {"missing", "NONE.BMP", [](const QString&) { return true; }, R::Unreadable, {}},
        {"FIFO", "FIFO.BMP",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         R::Unreadable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(c.write(path));
        const kvltest::CpuTimer timer;
        PictureFile picture;
        // Each load must also end under 3000 of the timer's units, so a picture refused by its
        // header is never decoded at length.
        EXPECT_EQ(LoadPictureFile(path, 96, picture), c.result);
        EXPECT_LT(timer.elapsed(), 3000);
        // A shown picture keeps the file's bytes unchanged and holds vectors only for a metafile.
        // A refused one leaves image, bytes and vectors empty.
        if (c.result == R::Ok) {
            EXPECT_EQ(picture.Image.size(), c.size);
            EXPECT_EQ(picture.Bytes, kvltest::ReadFile(path));
            EXPECT_EQ(picture.Vectors.IsNull(), !c.file.endsWith(QLatin1String(".WMF")));
        } else {
            EXPECT_TRUE(picture.Image.isNull());
            EXPECT_TRUE(picture.Bytes.isEmpty());
            EXPECT_TRUE(picture.Vectors.IsNull());
        }
    }
    // No body of a refused picture was read.
    EXPECT_LT(PeakKilobytes(), 512 * 1024);
    EXPECT_EQ(kvl::PictureMessage(R::TooLarge, QStringLiteral("A.BMP")),
              QStringLiteral("The picture A.BMP is too large to be shown."));
    EXPECT_EQ(kvl::PictureMessage(R::Unreadable, QStringLiteral("A.BMP")),
              QStringLiteral("The picture A.BMP could not be read."));
}

// This program again, under a limit of its address space: the 2.7 GB bitmap
// is refused under 2 GB, and a bitmap within the bounds whose pixels do not
// fit beside the program is too large, never an abort.
TEST(PictureLoader, LoadsUnderAnAddressSpaceLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The 7 000 px side gives 49 000 000 px, below the 50 013 184 of the 7 072 px case refused by
    // its header, so only the 384 MB limit can make it too large.
    const struct {
        const char* name;
        int side;
        rlim_t megabytes;
        PictureResult result;
    } cases[] = {
        {"30 000 px a side under 2 GB", 30000, 2048, PictureResult::TooLarge},
        {"7 000 px a side under 384 MB", 7000, 384, PictureResult::TooLarge},
        {"300 px a side under 384 MB", 300, 384, PictureResult::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("PIC.BMP"));
        ASSERT_TRUE(kvltest::WriteBitmap(path, c.side, c.side));
        // The child is this test binary started again through /proc/self/exe, so kChild loads the
        // picture in a fresh process under the limit set here and no test runs there.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Soft and hard limits are both megabytes << 20, e.g. 2048 << 20 = 2 147 483 648
            // bytes, and they carry over through execl.
            const rlimit limit {c.megabytes << 20, c.megabytes << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            ::setenv("KVL_PICTURE_CHILD", QFile::encodeName(path).constData(), 1);
            ::execl("/proc/self/exe", "Picture_gtest", static_cast<char*>(nullptr));
            // Reached only when execl fails. _Exit skips the handlers copied from the parent.
            std::_Exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal, such as an abort, fails here with the signal's number rather
        // than as a wrong code.
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 10 + int(c.result));
    }
}
