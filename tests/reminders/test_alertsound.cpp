// The alert window's beep: a sound of our own, loaded on the first beep and not before,
// played through the audio output (the system beep only where there is none).
#include "alertsound.h"
#include "alertwindow.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QtTest>

using namespace qm;

class AlertSoundTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sound is linked in, in place of the media module.
    void initTestCase() { alertSoundEntry.set(&makeAlertSound); }

    // A short 16-bit PCM chime that fits in one blink of half a second.
    void theSoundIsAShortWave()
    {
        QFile f(QStringLiteral(":/sounds/alert.wav"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray wav = f.readAll();
        QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
        auto u16 = [&wav](int at) { return quint16(uchar(wav[at]) | uchar(wav[at + 1]) << 8); };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        QCOMPARE(u16(20), quint16(1)); // PCM
        QCOMPARE(u16(34), quint16(16));
        const double seconds = double(u32(40)) / u32(28);
        QVERIFY2(seconds > 0.08 && seconds < 0.4, qPrintable(QString::number(seconds)));
        QVERIFY(wav.mid(44).count('\0') < wav.size() - 44); // not silence
    }

    void loadedOnTheFirstBeepOnly()
    {
        AlertWindow w;
        QVERIFY(!w.beepSound());
        QVERIFY(!w.findChild<QSoundEffect *>());
        w.appendItem(QStringLiteral("Call the bank"));
        w.showAlert();
        w.blink();
        if (QMediaDevices::audioOutputs().isEmpty()) {
            QVERIFY(!w.beepSound()); // the system beep serves
            QSKIP("no audio output here to play through");
        }
        QVERIFY(w.beepSound());
        auto *first = qobject_cast<QSoundEffect *>(w.beepSound());
        QVERIFY(first);
        QCOMPARE(first->source(), QUrl(QStringLiteral("qrc:/sounds/alert.wav")));
        w.blink();
        QCOMPARE(w.beepSound(), first);
        QCOMPARE(w.findChildren<QSoundEffect *>().size(), 1);
        QTRY_VERIFY(first->status() == QSoundEffect::Ready || first->status() == QSoundEffect::Error);
        QCOMPARE(first->status(), QSoundEffect::Ready);
    }
};

QTEST_MAIN(AlertSoundTest)
#include "test_alertsound.moc"
