#pragma once
// Makes an empty file, and the folders above it.
#include <QDir>
#include <QFile>
#include <QtTest>

inline void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
