// Builds a quest file from SQL text: makequest <file.sql> <data.mdb>. The output is made anew.
#include "questtable.h"
#include "runtimeerror.h"
#include "temporaryquestfile.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QFile>

#include <cstdio>

// Exit status 2 marks wrong usage, 1 a file that cannot be read, created or filled, and 0 success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makequest <file.sql> <data.mdb>\n");
        return 2;
    }
    QFile sql(QFile::decodeName(argv[1]));
    if (!sql.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "makequest: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QFile::decodeName(argv[2]);
    // Any earlier file at the output path is deleted first, so the quest holds nothing but what
    // this SQL puts in it.
    QFile::remove(out);
    try {
        virn::createQuestFile(out);
        SQLite::Database db(argv[2], SQLite::OPEN_READWRITE);
        // The whole SQL text goes to one exec call, which runs its statements in turn and throws
        // SQLite::Exception at the first that fails.
        db.exec(sql.readAll().toStdString());
    } catch (const virn::RuntimeError& e) {
        std::fprintf(stderr, "makequest: %s\n", e.what());
        return 1;
    } catch (const SQLite::Exception& e) {
        std::fprintf(stderr, "makequest: %s\n", e.what());
        // Only this branch deletes the partly filled output; after a RuntimeError the path is left
        // as it stands.
        QFile::remove(out);
        return 1;
    }
    return 0;
}
