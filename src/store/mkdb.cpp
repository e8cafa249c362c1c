// Makes the program's database from the schema when the file does not exist yet; an
// existing database is never touched.
#include "database.h"
#include "error.h"
#include "logging.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        qCCritical(qm::lcStore, "usage: %s <schema.sql> <database>", argv[0]);
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        qCCritical(qm::lcStore, "cannot read %s", argv[1]);
        return 1;
    }
    try {
        if (qm::createDatabaseFile(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(schema.readAll())))
            std::printf("made %s\n", argv[2]);
    } catch (const qm::Error &e) {
        qCCritical(qm::lcStore, "%s", e.what());
        return 1;
    }
    return 0;
}
