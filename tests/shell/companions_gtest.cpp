#include "shell/logic/Companions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s)
{
    return s.toStdString();
}

TEST(Companions, KindKeyAndBase)
{
    struct Case {
        const char* path;
        const char* key;
        const char* base;
    } cases[] = {
        {"/w/run.dck", ".DCK", "/w/run"},
        {"/w/RUN.Dek", ".DEK", "/w/RUN"},
        {"/w/notes.text", ".TEX", "/w/notes"},  // first four characters only
        {"/w/a.b.lst", ".LST", "/w/a"},         // key from the last dot, base to the first
        {"/w/noext", "", ""},                   // no dot: no key, no companions
        {"/a.b/deck", "", ""},                  // a dot in a directory does not count
        {"/a.b/deck.dck", ".DCK", "/a.b/deck"},
        {"C:\\A.B\\DECK.DCK", ".DCK", "C:\\A.B\\DECK"},
        {"deck.dck", ".DCK", "deck"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(kvl::KindKey(QLatin1String(c.path))), c.key) << c.path;
        EXPECT_EQ(S(kvl::CompanionBase(QLatin1String(c.path))), c.base) << c.path;
    }
    EXPECT_EQ(S(kvl::BareName(QStringLiteral("/w/x/RUN.O1"))), "RUN.O1");
    EXPECT_EQ(S(kvl::DirectoryOf(QStringLiteral("/w/x/RUN.O1"))), "/w/x");
    EXPECT_EQ(S(kvl::DirectoryOf(QStringLiteral("RUN.O1"))), "");
}

TEST(Companions, RecentListKeepsEightNewestLastCaseBlind)
{
    QStringList list;
    for (int i = 1; i <= 9; ++i)
        kvl::AddRecentFile(list, QStringLiteral("/d/f%1.dck").arg(i));
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(S(list.first()), "/d/f2.dck");  // the ninth dropped the oldest
    kvl::AddRecentFile(list, QStringLiteral("/D/F5.DCK"));
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(S(list.last()), "/D/F5.DCK");  // moved to the newest place, as given
    EXPECT_EQ(list.count(QStringLiteral("/d/f5.dck")), 0);
    kvl::AddRecentFile(list, QStringLiteral("a.b"));  // 3 characters: not recorded
    EXPECT_EQ(S(list.last()), "/D/F5.DCK");
}

TEST(Companions, OpenFilterEntries)
{
    const std::pair<const char*, int> cases[] = {
        {".DCK", 1}, {".KVD", 2}, {".DEK", 3}, {".IDX", 4}, {".FOR", 5}, {".KVP", 11},
        {".BMP", 7}, {".WMF", 8}, {".TBL", 9}, {".KVX", 10}, {".TXT", 11}, {"", 11},
    };
    for (const auto& [key, entry] : cases)
        EXPECT_EQ(kvl::OpenFilterEntry(QLatin1String(key)), entry) << key;
}

TEST(Companions, SaveAsRows)
{
    struct Case {
        const char* key;
        int entry;
        const char* ext;
        int kind;
    } cases[] = {
        {".DCK", 1, "DCK", 1000}, {".KVD", 2, "KVD", 0}, {".DEK", 3, "DEK", 1000},
        {".FOR", 4, "FOR", 7000}, {".TBL", 8, "TBL", 0}, {"", 9, "", 0},
        {".TXT", 10, "TXT", 7000}, {".LST", 0, "", 0},
    };
    for (const Case& c : cases) {
        const kvl::SaveAsRow row = kvl::SaveAsRowFor(QLatin1String(c.key));
        EXPECT_EQ(row.entry, c.entry) << c.key;
        EXPECT_EQ(S(row.defaultExt), c.ext) << c.key;
        EXPECT_EQ(row.editorKind, c.kind) << c.key;
    }
}

}  // namespace

namespace {

// Companions in a folder where two decks differ only in letter case: each
// deck finds its own listing and picture, never the other's.
TEST(Companions, AnExactCaseCompanionWinsOverAnyOtherSpelling)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path() + "/";
    for (const char* name : {"deck.dck", "DECK.DCK", "deck.lst", "DECK.LST", "plant.dck",
                             "plant.bmp", "PLANT.BMP", "Mixed.Dck", "Mixed.Lst", "MIXED.LST",
                             "old.dck", "OLD.PLT", "Upper.DCK", "Upper.lst"}) {
        QFile f(d + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* file;
        const char* extension;
        const char* companion;  // "" for none found: the name as formed
    };
    const Case cases[] = {
        {"deck.dck", ".LST", "deck.lst"},
        {"DECK.DCK", ".LST", "DECK.LST"},
        {"plant.dck", ".BMP", "plant.bmp"},
        {"PLANT.DCK", ".BMP", "PLANT.BMP"},
        {"Mixed.Dck", ".LST", "Mixed.Lst"},   // the base's own letters first
        {"old.dck", ".PLT", "OLD.PLT"},       // only another spelling: found
        {"Upper.DCK", ".LST", "Upper.lst"},
        {"deck.dck", ".TBL", "deck.TBL"},     // none: the name as formed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(S(kvl::CompanionFile(d + c.file, QLatin1String(c.extension))),
                  S(d + c.companion));
    }
}

}  // namespace
