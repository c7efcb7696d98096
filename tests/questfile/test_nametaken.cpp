// Whether a name is taken, on real file system objects: anything there counts, a link that
// leads nowhere too, and nothing is ever opened.
#include "nametaken.h"

#include "oddfiles.h"
#include "testhelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace virn;
using namespace virn::testing;

namespace {

TEST(NameTaken, AnythingOfThatNameCountsAndNothingIsOpened)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    writeFile(dir.filePath("файл"), "текст");
    ASSERT_TRUE(makeOddFile(OddFile::Folder, dir.filePath("папка")));
    ASSERT_TRUE(makeOddFile(OddFile::Fifo, dir.filePath("канал"))); // opening it would block
    ASSERT_TRUE(makeOddFile(OddFile::Socket, dir.filePath("s")));
    ASSERT_EQ(::symlink("нет такого", QFile::encodeName(dir.filePath("в никуда")).constData()), 0);
    ASSERT_EQ(::symlink("файл", QFile::encodeName(dir.filePath("ссылка")).constData()), 0);

    struct Case
    {
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {"файл", true},
        {"папка", true},
        {"канал", true},
        {"s", true},
        {"в никуда", true},
        {"ссылка", true},
        {"нет такого", false},
        {"папка/нет", false},
        {"файл/под файлом", false},
        {"в никуда/дальше", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNameTaken(dir.filePath(QString::fromUtf8(c.name))), c.taken);
    }
    EXPECT_FALSE(isNameTaken(QString())) << "an empty name names nothing";
}

} // namespace
