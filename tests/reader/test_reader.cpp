// The voice reader: speech through espeak-ng saved as WAV, measured with sox; the window
// takes the clipboard's text at start, saves what it holds, and plays it into the null sink
// of the private PulseAudio that with_pulse.sh runs beside this test.
#include "error.h"
#include "readerwindow.h"
#include "speech.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

using namespace qm;

namespace {

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog, and then it reads the news.");

// Length in seconds as sox reads the file.
double soxSeconds(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("soxi"), {QStringLiteral("-D"), path});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

QString soxInfo(const QString &path, const char *flag)
{
    QProcess p;
    p.start(QStringLiteral("soxi"), {QString::fromLatin1(flag), path});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput().trimmed());
}

// Streams the sound server is playing now.
int playingStreams()
{
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    p.waitForFinished(10000);
    return int(p.readAllStandardOutput().count('\n'));
}

// Records what reaches the default sink, from its monitor, as 16-bit mono.
class SinkRecorder {
public:
    static constexpr int kRate = 16000;
    SinkRecorder()
    {
        parec_.start(QStringLiteral("parec"),
            {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                QStringLiteral("--channels=1"), QStringLiteral("--rate=%1").arg(kRate)});
        parec_.waitForStarted();
    }
    ~SinkRecorder()
    {
        parec_.kill();
        parec_.waitForFinished();
    }
    // Stops recording; the seconds from the first to the last loud sample (0 for silence).
    double soundSeconds()
    {
        parec_.terminate();
        parec_.waitForFinished(10000);
        const QByteArray raw = parec_.readAllStandardOutput();
        const auto *s = reinterpret_cast<const qint16 *>(raw.constData());
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < raw.size() / 2; ++i)
            if (qAbs(int(s[i])) > 1000) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return first < 0 ? 0 : double(last - first) / kRate;
    }

private:
    QProcess parec_;
};

} // namespace

class TestReader : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void sentenceGivesAWavOfPlausibleLength()
    {
        SpeechEngine &engine = SpeechEngine::instance();
        const Speech speech = engine.speak(kSentence, QString(), SpeechEngine::kNormal);
        const QString path = dir.filePath("sentence.wav");
        saveWav(speech, path);
        // 14 words at 175 words a minute: about five seconds, with pauses.
        const double seconds = soxSeconds(path);
        QVERIFY2(seconds > 2.5 && seconds < 9, qPrintable(QString::number(seconds)));
        QVERIFY(qAbs(seconds - speech.seconds()) < 0.01);
        QCOMPARE(soxInfo(path, "-c"), QStringLiteral("1"));
        QCOMPARE(soxInfo(path, "-b"), QStringLiteral("16"));
        QCOMPARE(soxInfo(path, "-r").toInt(), engine.sampleRate());
        // Not silence: the samples swing.
        qint16 loudest = 0;
        for (qint16 s : speech.samples)
            loudest = std::max<qint16>(loudest, qAbs(s));
        QVERIFY(loudest > 1000);
    }

    void lengthFollowsTextAndSpeed()
    {
        SpeechEngine &engine = SpeechEngine::instance();
        const double once = engine.speak(kSentence, QString(), SpeechEngine::kNormal).seconds();
        const double twice = engine.speak(kSentence + ' ' + kSentence, QString(), SpeechEngine::kNormal).seconds();
        QVERIFY2(twice > 1.7 * once && twice < 2.3 * once, qPrintable(QString("%1 %2").arg(once).arg(twice)));
        const double slow = engine.speak(kSentence, QString(), 100).seconds();
        const double fast = engine.speak(kSentence, QString(), 350).seconds();
        QVERIFY2(slow > 1.8 * fast, qPrintable(QString("%1 %2").arg(slow).arg(fast)));
    }

    void voicesAreOffered()
    {
        const QList<Voice> voices = SpeechEngine::instance().voices();
        QVERIFY(voices.size() > 10);
        bool german = false;
        for (const Voice &v : voices)
            german = german || v.language == "de";
        QVERIFY(german);
        QVERIFY_THROWS_EXCEPTION(Error, SpeechEngine::instance().speak("x", "no-such-voice", 175));
    }

    void windowReadsTheClipboardAndSavesAsWav()
    {
        qmtest::ScopedUi ui;
        QApplication::clipboard()->setText(kSentence);
        ReaderWindow w;
        auto *text = w.findChild<QPlainTextEdit *>("text");
        QCOMPARE(text->toPlainText(), kSentence);
        QVERIFY(w.findChild<QComboBox *>("voice")->count() > 10);
        w.findChild<QSlider *>("speed")->setValue(300);
        ui.ui.fileAnswers << dir.filePath("fromwindow"); // the extension is added
        w.findChild<QPushButton *>("saveWav")->click();
        QTRY_VERIFY(!w.isSaving()); // written beside the window
        QVERIFY(w.findChild<QPushButton *>("saveWav")->isEnabled());
        QVERIFY(ui.ui.errors.isEmpty());
        const double fast = soxSeconds(dir.filePath("fromwindow.wav"));
        const double normal = SpeechEngine::instance().speak(kSentence, QString(), SpeechEngine::kNormal).seconds();
        QVERIFY2(fast > 1 && fast < normal * 0.8, qPrintable(QString("%1 %2").arg(fast).arg(normal)));
        // Nothing to read: a message, no file.
        text->clear();
        ui.ui.fileAnswers << dir.filePath("empty.wav");
        w.findChild<QPushButton *>("saveWav")->click();
        QCOMPARE(ui.ui.messages, QStringList{"There is no text to read."});
        QVERIFY(!QFile::exists(dir.filePath("empty.wav")));
    }

    // The dialog completes the name, so its own question protects an existing file.
    void savingOverAnExistingFileAsksFirst()
    {
        qmtest::ScopedUi ui;
        ReaderWindow w;
        w.findChild<QPlainTextEdit *>("text")->setPlainText(kSentence);
        const QString existing = dir.filePath("kept.wav");
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        ui.ui.answer = false;
        ui.ui.fileAnswers << dir.filePath("kept");
        w.findChild<QPushButton *>("saveWav")->click();
        QCOMPARE(ui.ui.questions.size(), 1);
        QVERIFY2(ui.ui.questions[0].contains("kept.wav already exists"), qPrintable(ui.ui.questions[0]));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("precious"));
        f.close();
        ui.ui.answer = true;
        ui.ui.fileAnswers << dir.filePath("kept");
        w.findChild<QPushButton *>("saveWav")->click();
        QTRY_VERIFY(!w.isSaving());
        QVERIFY(ui.ui.errors.isEmpty());
        QVERIFY(soxSeconds(existing) > 2);
    }

    // A save made beside the window still says when it fails.
    void aFailedSaveSaysWhy()
    {
        qmtest::ScopedUi ui;
        ReaderWindow w;
        w.findChild<QPlainTextEdit *>("text")->setPlainText(kSentence);
        ui.ui.fileAnswers << dir.filePath("no/such/folder/speech");
        w.findChild<QPushButton *>("saveWav")->click();
        QTRY_VERIFY(!w.isSaving());
        QTRY_COMPARE(ui.ui.errors.size(), 1);
        QVERIFY2(ui.ui.errors[0].contains("could not be written"), qPrintable(ui.ui.errors[0]));
        QVERIFY(w.findChild<QPushButton *>("saveWav")->isEnabled());
    }

    // Play speaks the first sentence while the rest is still being made, and the window
    // answers meanwhile: the speech is made beside it.
    void playStartsBeforeTheWholeTextIsSpoken()
    {
        qmtest::ScopedUi ui;
        ReaderWindow w;
        auto *play = w.findChild<QPushButton *>("play");
        auto *stop = w.findChild<QPushButton *>("stop");
        w.findChild<QPlainTextEdit *>("text")->setPlainText(QStringList(300, kSentence).join(' '));
        play->click();
        QVERIFY(!w.isPlaying()); // the click made no speech itself
        QVERIFY(!play->isEnabled() && stop->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(w.isPlaying(), 20000);
        QVERIFY(w.isSynthesising()); // still making the rest
        QTRY_COMPARE(playingStreams(), 1);
        stop->click();
        QVERIFY(play->isEnabled() && !stop->isEnabled() && !w.isPlaying());
        QTRY_VERIFY(!w.isSynthesising());
        QTRY_COMPARE(playingStreams(), 0);
    }

    void playSpeaksToTheEndThenStopCuts()
    {
        qmtest::ScopedUi ui;
        ReaderWindow w;
        auto *text = w.findChild<QPlainTextEdit *>("text");
        auto *play = w.findChild<QPushButton *>("play");
        auto *stop = w.findChild<QPushButton *>("stop");
        QCOMPARE(playingStreams(), 0);

        // A sentence is played to its end, then the window is ready again.
        text->setPlainText(kSentence);
        const double spoken = SpeechEngine::instance().speak(kSentence, QString(), SpeechEngine::kNormal).seconds();
        SinkRecorder recorder;
        play->click();
        QTRY_VERIFY(w.isPlaying());
        QVERIFY2(ui.ui.messages.isEmpty() && ui.ui.errors.isEmpty(), qPrintable(ui.ui.messages.join(' ')));
        QVERIFY(!play->isEnabled() && stop->isEnabled());
        QTRY_COMPARE(playingStreams(), 1);
        // Mid-sentence the whole program stalls for a moment (stopped and continued by a
        // shell), so the stream runs dry: the reading goes on after it.
        QTest::qWait(1000);
        QVERIFY(QProcess::startDetached(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("kill -STOP $0; sleep 0.7; kill -CONT $0"),
                QString::number(QCoreApplication::applicationPid())}));
        QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 60000);
        QVERIFY(!stop->isEnabled() && !w.isPlaying());
        const double heard = recorder.soundSeconds();
        QVERIFY2(heard > 0.8 * spoken, qPrintable(QString("%1 of %2 s").arg(heard).arg(spoken)));
        QTRY_COMPARE(playingStreams(), 0);

        // Stop during a long text ends the stream at once, long before the text would end.
        text->setPlainText(QStringList(20, kSentence).join(' '));
        play->click();
        QTRY_COMPARE(playingStreams(), 1);
        stop->click();
        QVERIFY(play->isEnabled() && !stop->isEnabled() && !w.isPlaying());
        QTRY_COMPARE(playingStreams(), 0);
    }
};

QTEST_MAIN(TestReader)
#include "test_reader.moc"
